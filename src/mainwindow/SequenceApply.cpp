// The window side of the sequence file: a read result shown in the windows, and the windows'
// texts taken for the writer.
#include "mainwindow/SequenceApply.h"

#include "engine/ConnectionPorts.h"
#include "model/Conversion.h"
#include "services/GridColumns.h"
#include "services/TrackRow.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace
{

// The window's cells as a track row sees them.
class WindowCells final : public ITrackGrid
{
  public:
    explicit WindowCells(ISequenceWindow& window) : m_Window(window) {}
    void setCellText(int row, int column, const std::string& text) override
    {
        m_Window.setCellText(row, column, text);
    }

  private:
    ISequenceWindow& m_Window;
};

// One track's settings in its grid row, and its bank and program sent to the default output.
void showTrack(ISequenceWindow& window, IMidiTrack& track, int n, const TrackSettings& s)
{
    const int row = track.gridRow();
    if (s.volume)
        track.setVolume(*s.volume);
    if (s.name && track.number() != 1)
        track.setName(*s.name);
    WindowCells cells(window);
    trackrow::showReadSettings(cells, track, s);

    if (n != 1 && track.channel() >= 0 && track.channel() <= 15) {
        const auto channel = static_cast<std::uint8_t>(track.channel());
        const int bank = track.bank();
        if (bank != -1) {
            window.sendNow({window.outputInstance(), 0, 0, static_cast<std::uint8_t>(0xB0 | channel), 0,
                            static_cast<std::uint8_t>(bank), 0});
            window.setCellText(row, GridColumn::Bank, std::to_string(bank));
        } else {
            window.setCellText(row, GridColumn::Bank, "-");
        }
        const int program = track.program();
        if (program != -1) {
            window.sendNow({window.outputInstance(), 0, 0, static_cast<std::uint8_t>(0xC0 | channel),
                            static_cast<std::uint8_t>(program), 0, 0});
            window.setCellText(row, GridColumn::Program,
                               std::to_string(program + (window.patchesFromOne() ? 1 : 0)));
        } else {
            window.setCellText(row, GridColumn::Program, "-");
        }
    }
}

} // namespace

void applySequence(SequenceReadResult&& parsed, ISequenceWindow& window, Sequence& target)
{
    Sequence& seq = parsed.sequence;
    if (const IRealTimeMidi* connection = window.connection())
        connectionports::resolvePorts(seq.tracks(), *connection);
    showFileTypeMenus(window, seq);

    // Rows 2 .. n show tracks 2 .. n (track 1 shares row 2), so there is a row for every track
    // whatever the format says: a format 0 file of one chunk has 2 rows.
    const int count = static_cast<int>(seq.trackCount());
    const int rows = std::max(count, 2);
    window.layOutGrid(rows);
    window.setUpTrackGrid(rows - 1);
    window.setEngineDivision(static_cast<int>(seq.division));

    target = std::move(seq);
    for (int n = 1; n <= count; ++n) {
        showTrack(window, target.track(static_cast<std::size_t>(n)), n,
                  parsed.settings[static_cast<std::size_t>(n - 1)]);
    }

    IMidiTrack& conductor = target.track(1);
    window.setTempoField(parsed.tempo);
    window.setEngineTempo(parsed.tempo);
    window.setCommentsText(parsed.comments);
    const int numerator = parsed.meterNumerator;
    const int denominator = parsed.meterDenominator;
    window.setEngineMeter(numerator, denominator);
    window.setMeterFieldText(std::to_string(numerator) + "/" + std::to_string(denominator));
    conductor.buildMeterMap();
    conductor.buildTempoMap();
    window.setKeyFieldText(parsed.key);

    auto& list = target.song().sysExList;
    list = std::move(parsed.sysEx);
    window.loadLibrary(list);
}

SequenceTexts sequenceTexts(const Sequence& sequence, const ISequenceWindow& window)
{
    SequenceTexts texts;
    texts.key = window.keyFieldText();
    texts.comments = window.commentsText();
    texts.library = window.libraryEvents(sequence.isOwnFormat());
    // Each track's name, loop count and volume come from the track itself, which every change of
    // them goes through; the grid only shows them.
    for (std::size_t n = 1; n <= sequence.trackCount(); ++n) {
        const IMidiTrack& track = sequence.track(n);
        std::optional<TrackCells> cells;
        if (n != 1)
            cells =
                TrackCells{track.name(), std::to_string(track.loopCount()), std::to_string(track.volume())};
        texts.tracks.push_back(std::move(cells));
    }
    return texts;
}

bool writeSequenceWithWindowTexts(const Sequence& sequence, const ISequenceWindow& window,
                                  std::vector<std::uint8_t>& out, std::string* why)
{
    return writeSequence(sequence, sequenceTexts(sequence, window), out, why);
}

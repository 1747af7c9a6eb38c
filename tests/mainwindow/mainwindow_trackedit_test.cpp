// The track properties dialog as the main window holds it: made hidden at start-up with the patch
// lists, opened by a double click on a track row, in one language with the grid about mute,
// following its track through the window's commands by the song's notices alone (let go of when it
// goes, kept under its new number, showing what a command changed), giving back exactly what the
// track had, and telling a number typed outside a spin's range.
#include "MainWindowFixture.h"
#include "RefusedEntries.h"

#include "editing/IRechannel.h"
#include "editing/ITrackEdit.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "mainwindow/SequencerProfile.h"
#include "model/CEvent.h"
#include "model/PatchFile.h"
#include "platform/IProfile.h"
#include "platform/ui/IListSpinButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

namespace
{

using Id = CommandIds::Id;

class TrackEditWindowTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        showWindow();
    }
    ITrackEdit& dialog() { return *drive(window).trackEdit(); }
    const IMidiTrack& track(std::size_t position)
    {
        return *drive(window).tracks().elementAtPosition(position);
    }
    std::string cell(int row, int column) const { return drive(window).trackGrid()->cellText(row, column); }
    // Programs numbered from 0 or 1, as the settings notebook's Apply leaves them.
    void numberProgramsFrom(int first)
    {
        if (drive(window).patchNumbering() == first)
            return;
        IProfile ini(SequencerProfile::fileName);
        ini.addOrReplaceElementWithKey("Patch Range", first, "Patch Names");
        drive(window).hosts().settingsHost().applySettings();
        ASSERT_EQ(drive(window).patchNumbering(), first);
    }
};

TEST_F(TrackEditWindowTest, StartUpMakesTheDialogHiddenWithThePatchListsAndTitleColours)
{
    ITrackEdit* edit = drive(window).trackEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->id(), 15375u);
    EXPECT_FALSE(edit->isVisible());
    // The default lists were written before the dialog read its program names.
    IProfile patches(patchFileName);
    EXPECT_EQ(patches.numberOfApplications(), 3u);
    EXPECT_EQ(edit->rangeType(), drive(window).patchNumbering());
    EXPECT_EQ(edit->patchListName(), drive(window).patchListTitle());
    // Entry 0 stands for no program.
    ASSERT_GT(edit->programList()->count(), 1);
    EXPECT_TRUE(edit->programList()->itemText(1).contains(QStringLiteral("Acoustic Piano")));
    const QColor titleBack =
        IColor(static_cast<unsigned long>(drive(window).settings().color(SequencerSettings::TitleBack)))
            .toQColor();
    for (QLabel* label : edit->labels())
        EXPECT_EQ(label->palette().color(QPalette::Window), titleBack) << label->text().toStdString();
}

TEST_F(TrackEditWindowTest, ADoubleClickOutsideTheArmAndMuteColumnsOpensTheRow)
{
    for (int column : {2, 8}) {
        doubleClickCell(5, column);
        EXPECT_FALSE(dialog().isVisible()) << "column " << column;
    }
    doubleClickCell(5, 3);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().row(), 5);
    EXPECT_EQ(dialog().column(), 3);
    EXPECT_EQ(dialog().track(), &track(5));
    // Another row moves the dialog there.
    doubleClickCell(9, 10);
    EXPECT_EQ(dialog().row(), 9);
    EXPECT_EQ(dialog().track(), &track(9));
}

TEST_F(TrackEditWindowTest, InAType0SequenceADoubleClickOpensNothing)
{
    drive(window).setFileType(0);
    doubleClickCell(2, 3);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().track(), nullptr);
}

TEST_F(TrackEditWindowTest, GridAndDialogAgreeOnMute)
{
    // Muted in the grid: the dialog opens muted, and its Apply writes the grid's own text.
    doubleClickCell(4, 8);
    ASSERT_EQ(track(4).isMuted(), 1);
    doubleClickCell(4, 3);
    EXPECT_TRUE(dialog().muteBox()->isChecked());
    dialog().applyButton()->click();
    EXPECT_EQ(track(4).isMuted(), 1);
    EXPECT_EQ(cell(4, 8), "     X  ");
    doubleClickCell(4, 3);
    dialog().muteBox()->setChecked(false);
    dialog().applyButton()->click();
    EXPECT_EQ(track(4).isMuted(), 0);
    EXPECT_EQ(cell(4, 8), "        ");
    // The grid's toggle unmutes what the dialog muted.
    doubleClickCell(4, 3);
    dialog().muteBox()->setChecked(true);
    dialog().applyButton()->click();
    ASSERT_EQ(cell(4, 8), "     X  ");
    doubleClickCell(4, 8);
    EXPECT_EQ(track(4).isMuted(), 0);
    EXPECT_EQ(cell(4, 8), "        ");
}

TEST_F(TrackEditWindowTest, DeletingTracksLetsTheDialogGoOfItsTrack)
{
    doubleClickCell(6, 3);
    ASSERT_EQ(dialog().track(), &track(6));
    dialog().channelSpin()->setValue(dialog().channelSpin()->value() + 3); // live, on the track about to go
    boxes.then(IMessageBoxReply::yes);
    drive(window).menuItem(CommandIds::deleteTrackItem)->trigger();
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 32u);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().track(), nullptr);
    EXPECT_EQ(dialog().row(), -1);
    // A late Apply or Cancel touches no row and no track.
    const std::string rowSix = cell(6, 3);
    dialog().applyButton()->click();
    dialog().cancelButton()->click();
    EXPECT_EQ(cell(6, 3), rowSix);
}

TEST_F(TrackEditWindowTest, DeletingAnotherTrackAlsoResetsTheDialogWhoseRowMoved)
{
    doubleClickCell(10, 3);
    clickCell(4, 3);
    boxes.then(IMessageBoxReply::yes);
    drive(window).menuItem(CommandIds::deleteTrackItem)->trigger();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().track(), nullptr);
}

TEST_F(TrackEditWindowTest, ErasingTheDialogsTrackResetsIt)
{
    doubleClickCell(7, 3);
    boxes.then(IMessageBoxReply::yes);
    drive(window).menuItem(CommandIds::eraseItem)->trigger();
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().track(), nullptr);
}

// What the dialog tried on its track goes back when another command moves the track (a deletion
// before it) or empties it, once that command's edit is done; a command that rewrites the channel
// (a rechannel, a copy onto the track) keeps what it wrote, and the port tried goes back.
TEST_F(TrackEditWindowTest, WhatTheDialogTriedGoesBackWhenACommandTakesItsTrack)
{
    struct Case {
        const char* what;
        std::function<void()> command;
        int channelAfter; // of the track the dialog showed; -1: the one it had
    };
    const Case cases[] = {
        {"a deletion before it",
         [this] {
             clickCell(4, 3);
             boxes.then(IMessageBoxReply::yes);
             drive(window).menuItem(CommandIds::deleteTrackItem)->trigger();
         },
         -1},
        {"Erase",
         [this] {
             boxes.then(IMessageBoxReply::yes);
             drive(window).menuItem(CommandIds::eraseItem)->trigger();
         },
         -1},
        {"Rechannel",
         [this] {
             actOnModal<IRechannel>([this] { drive(window).menuItem(CommandIds::rechannelItem)->trigger(); },
                                    [](IRechannel& dialog) {
                                        dialog.channelSpin()->setValue(12);
                                        dialog.okButton()->click();
                                    });
         },
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        command(CommandIds::newItem);
        drive(window).editTrack(7, [](IMidiTrack& t) { t.addEvent(CEvent(0, 0, {0x96, 60, 100})); });
        drive(window).markSaved();
        const IMidiTrack* shown = &track(7);
        const int channel = shown->channel();
        const int port = shown->port();
        doubleClickCell(7, 3);
        dialog().channelSpin()->setValue(channel + 4);
        dialog().portSpin()->spinTo(QStringLiteral("2"));
        ASSERT_EQ(shown->channel(), channel + 3);
        ASSERT_EQ(shown->port(), 1);
        c.command();
        EXPECT_FALSE(dialog().isVisible());
        EXPECT_EQ(dialog().track(), nullptr);
        EXPECT_EQ(shown->channel(), c.channelAfter == -1 ? channel : c.channelAfter);
        EXPECT_EQ(shown->port(), port);
    }
}

// What the dialog does not hold of its track (mute, which it follows, the volume), changed from the
// grid or the mixer, keeps it open, on an empty track too.
TEST_F(TrackEditWindowTest, MuteAndVolumeChangedElsewhereKeepTheDialogOnItsTrack)
{
    doubleClickCell(4, 3);
    ASSERT_EQ(track(4).eventCount(), 0u);
    doubleClickCell(4, 8);
    drive(window).song().editWhilePlaying([this](SongWriter& song) {
        song.playSettings(track(4)).setVolume(40);
        return true;
    });
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().track(), &track(4));
    EXPECT_TRUE(dialog().muteBox()->isChecked());
}

TEST_F(TrackEditWindowTest, ANewSongLetsTheDialogGoAndClearsTheArming)
{
    doubleClickCell(5, 2);
    ASSERT_EQ(drive(window).armedRow(), 5);
    doubleClickCell(3, 3);
    const int channel = track(3).channel();
    dialog().channelSpin()->setValue(channel + 3); // the spin shows channels from 1
    ASSERT_EQ(track(3).channel(), channel + 2);

    drive(window).menuItem(CommandIds::newItem)->trigger();
    EXPECT_EQ(boxes.count(), 0u) << "what was only tried marks nothing to save";
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(dialog().track(), nullptr);
    EXPECT_EQ(dialog().row(), -1);
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).recordsInto(track(5)), 0);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
    // A late Cancel touches none of the new song's tracks.
    dialog().cancelButton()->click();
    EXPECT_EQ(track(3).channel(), channel);
    EXPECT_EQ(drive(window).modified(), 0);
}

// Cancel gives the track back its own settings, exactly, also those its spins cannot show (more
// than 999 loops, no channel of its own), and marks nothing; Apply keeps them when their spins
// were left as they were.
TEST_F(TrackEditWindowTest, CancelAndApplyKeepTheTracksOwnValuesThatTheSpinsCannotShow)
{
    struct Case {
        const char* what;
        int loops;
        int channel;
    };
    const Case cases[] = {{"loops past the spin", 1500, 4}, {"no channel", 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive(window).editTrack(6, [&c](IMidiTrack& t) {
            t.setLoopCount(c.loops);
            t.setChannel(c.channel);
        });
        drive(window).markSaved();
        doubleClickCell(6, 3);
        dialog().cancelButton()->click();
        EXPECT_EQ(track(6).loopCount(), c.loops);
        EXPECT_EQ(track(6).channel(), c.channel);
        EXPECT_EQ(drive(window).modified(), 0);

        doubleClickCell(6, 3);
        dialog().nameField()->setText(QStringLiteral("Renamed"));
        dialog().applyButton()->click();
        EXPECT_EQ(track(6).name(), "Renamed");
        EXPECT_EQ(track(6).loopCount(), c.loops);
        EXPECT_EQ(track(6).channel(), c.channel);
    }
}

TEST_F(TrackEditWindowTest, ApplyIsRefusedWhileTheTransportRuns)
{
    doubleClickCell(3, 3);
    dialog().loopSpin()->setValue(2);
    drive(window).button(Id::playButton)->click();
    dialog().applyButton()->click();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("You must stop recording/playing before applying track changes"));
    EXPECT_EQ(track(3).loopCount(), 0);
    drive(window).button(Id::stopButton)->click();
    dialog().applyButton()->click();
    EXPECT_EQ(track(3).loopCount(), 2);
    EXPECT_EQ(drive(window).modified(), 1);
}

// A number typed outside a spin's range, or one that the program or bank spin does not offer, is
// not taken for another (a program 200 for 20, a bank 130 for 13): Apply says what the spin takes,
// in the patch numbering of the settings, the dialog stays open on what the spin showed before the
// typing, and the track keeps its settings, the channel among them, which the spin changes as soon
// as a typed number fits, and its program and bank, which a typed number is heard as on the way.
TEST_F(TrackEditWindowTest, ASpinSaysWhenATypedNumberIsOutOfRange)
{
    constexpr std::size_t edited = 3;
    const int channel = track(edited).channel();
    const int program = track(edited).startProgram();
    const int bank = track(edited).startBank();
    const auto spinOf = [&](auto spin, bool enter, int firstProgram = 0) {
        return [&, spin, enter, firstProgram](const TypeAndTake& typeAndTake) {
            numberProgramsFrom(firstProgram);
            doubleClickCell(static_cast<int>(edited), 3);
            ASSERT_TRUE(dialog().isVisible());
            QSpinBox* box = (dialog().*spin)();
            typeAndTake(box, [&] {
                // Enter takes the spin's value; the dialog has no default button, so Apply follows.
                if (enter)
                    QTest::keyClick(box, Qt::Key_Return);
                dialog().applyButton()->click();
            });
            EXPECT_TRUE(dialog().isVisible());
            EXPECT_EQ(track(edited).channel(), channel);
            EXPECT_EQ(track(edited).startProgram(), program);
            EXPECT_EQ(track(edited).startBank(), bank);
            EXPECT_EQ(track(edited).transposition(), 0);
            EXPECT_EQ(track(edited).loopCount(), 0);
            dialog().cancelButton()->click();
            numberProgramsFrom(0);
        };
    };
    const RefusedEntryCase cases[] = {
        {"channel", spinOf(&ITrackEdit::channelSpin, false), "17", "Range must be between 1 and 16"},
        {"channel by Enter", spinOf(&ITrackEdit::channelSpin, true), "0", "Range must be between 1 and 16"},
        {"program", spinOf(&ITrackEdit::programSpin, false), "200", "Range must be between 0 and 127"},
        {"program by Enter", spinOf(&ITrackEdit::programSpin, true), "128",
         "Range must be between 0 and 127"},
        {"program below none", spinOf(&ITrackEdit::programSpin, false), "-5",
         "Range must be between 0 and 127"},
        {"program numbered from 1", spinOf(&ITrackEdit::programSpin, true, 1), "0",
         "Range must be between 1 and 128"},
        {"program past 128", spinOf(&ITrackEdit::programSpin, false, 1), "129",
         "Range must be between 1 and 128"},
        {"bank", spinOf(&ITrackEdit::bankSpin, false), "130", "Range must be between 0 and 127"},
        {"bank by Enter", spinOf(&ITrackEdit::bankSpin, true), "-1", "Range must be between 0 and 127"},
        {"transposition", spinOf(&ITrackEdit::transposeSpin, false), "13",
         "Range must be between -12 and 12"},
        {"transposition down by Enter", spinOf(&ITrackEdit::transposeSpin, true), "-20",
         "Range must be between -12 and 12"},
        {"loop count", spinOf(&ITrackEdit::loopSpin, false), "1000", "Range must be between 0 and 999"},
    };
    expectRefusedEntries(cases, boxes);
    EXPECT_EQ(drive(window).modified(), 0);

    // A number refused on one row is not told again for another.
    doubleClickCell(static_cast<int>(edited), 3);
    dialog().loopSpin()->selectAll();
    QTest::keyClicks(dialog().loopSpin(), QStringLiteral("1000"));
    QTest::keyClick(dialog().loopSpin(), Qt::Key_Return);
    dialog().programSpin()->selectAll();
    QTest::keyClicks(dialog().programSpin(), QStringLiteral("200"));
    QTest::keyClick(dialog().programSpin(), Qt::Key_Return);
    dialog().cancelButton()->click();
    doubleClickCell(5, 3);
    boxes.clear();
    dialog().applyButton()->click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_FALSE(dialog().isVisible());
}

// A program or bank typed in full is the item it names, however many zeros it begins with.
TEST_F(TrackEditWindowTest, ATypedProgramOrBankIsTheItemItNames)
{
    constexpr int edited = 3;
    doubleClickCell(edited, 3);
    for (auto [spin, typed] : {std::pair{dialog().programSpin(), "007"}, {dialog().bankSpin(), "12"}}) {
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromLatin1(typed));
    }
    boxes.clear();
    dialog().applyButton()->click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(track(edited).startProgram(), 7);
    EXPECT_EQ(track(edited).startBank(), 12);
    EXPECT_EQ(cell(edited, 5), "7");
}

class NoMidiTrackEditTest : public MainWindowTest
{
};

TEST_F(NoMidiTrackEditTest, WithoutMidiTheDialogOffersOnlyTheDefaultPort)
{
    useService({});
    start();
    showWindow();
    doubleClickCell(3, 3);
    ASSERT_TRUE(drive(window).trackEdit()->isVisible());
    EXPECT_TRUE(drive(window).trackEdit()->portNames().empty());
    drive(window).trackEdit()->programSpin()->spinTo(QStringLiteral("5"));
    drive(window).trackEdit()->applyButton()->click();
    EXPECT_EQ(drive(window).tracks().elementAtPosition(3)->program(), 5);
}

} // namespace

#pragma once
// A MIDI file as a reader of another program sees it: Python's mido (Debian's python3-mido, run by
// /usr/bin/python3) lists the events of the kinds asked for, one line each: the track (counted
// from 1), the absolute tick, mido's name of the kind and the event's bytes in hexadecimal
// ("2 96 sequencer_specific FF 7F 03 00 00 41"). What this system writes must read the same there.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

struct OutsideRead {
    bool available = false;         // python3 and mido are installed
    bool ok = false;                // mido read the file
    std::string error;              // what mido said when it could not
    std::vector<std::string> lines; // sorted, so that the order inside one tick does not count
};

inline OutsideRead readWithMido(const std::string& path, const std::string& kinds)
{
    static const char* script = R"(
import sys, mido
kinds = sys.argv[2].split(',')
song = mido.MidiFile(sys.argv[1])
for number, track in enumerate(song.tracks, 1):
    tick = 0
    for event in track:
        tick += event.time
        if event.type in kinds:
            print(number, tick, event.type, ' '.join('%02X' % b for b in event.bytes()))
)";
    OutsideRead read;
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import mido")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return read;
    read.available = true;
    QProcess mido;
    mido.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path),
                QString::fromStdString(kinds)});
    if (!mido.waitForFinished(120000) || mido.exitStatus() != QProcess::NormalExit || mido.exitCode() != 0) {
        read.error = mido.readAllStandardError().toStdString();
        return read;
    }
    read.ok = true;
    for (const QString& line : QString::fromUtf8(mido.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            read.lines.push_back(line.toStdString());
    std::sort(read.lines.begin(), read.lines.end());
    return read;
}

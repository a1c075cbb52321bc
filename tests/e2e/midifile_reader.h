#pragma once
// A MIDI text export carried on to a MIDI file and read back from outside: Scorvex converts it
// (":take.txt" makes take.mid beside it) and python3-mido lists what the MIDI file holds.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace e2e {

// A Python that has mido, or "" when none has.
inline std::string pythonWithMido()
{
    for (const char *py : {"/usr/bin/python3", "python3"}) {
        QProcess p;
        p.start(py, {"-c", "import mido"});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return py;
    }
    return {};
}

struct ProcessRun {
    bool finished = false;
    int exit = -1;
    std::string out, err;
};

// Scorvex turns `txt` (a file name in `dir`) into a MIDI file beside it.
inline ProcessRun convertToMidi(const QString &scorvex, const QTemporaryDir &dir, const std::string &txt)
{
    QProcess conv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    conv.setProcessEnvironment(env);
    conv.setWorkingDirectory(dir.path());
    conv.start(scorvex, {QString::fromStdString(":" + txt)});
    ProcessRun r;
    r.finished = conv.waitForFinished(30000);
    r.exit = conv.exitCode();
    r.err = conv.readAllStandardError().toStdString();
    return r;
}

// mido's reading of `mid` in `dir`: a line "division tracks", then one line per note event
// "track tick channel note velocity" (channel 1..16, tick counted from the track's start,
// velocity 0 for a release).
inline ProcessRun readWithMido(const std::string &py, const QTemporaryDir &dir, const std::string &mid)
{
    QProcess reader;
    reader.setWorkingDirectory(dir.path());
    reader.start(QString::fromStdString(py),
                 {"-c", QString::fromStdString("import mido\n"
                                               "m = mido.MidiFile('" + mid + "')\n"
                                               "print(m.ticks_per_beat, len(m.tracks))\n"
                                               "for i, t in enumerate(m.tracks):\n"
                                               "    at = 0\n"
                                               "    for e in t:\n"
                                               "        at += e.time\n"
                                               "        if e.type in ('note_on', 'note_off'):\n"
                                               "            v = e.velocity if e.type == 'note_on' else 0\n"
                                               "            print(i, at, e.channel + 1, e.note, v)\n")});
    ProcessRun r;
    r.finished = reader.waitForFinished(30000);
    r.exit = reader.exitCode();
    r.out = reader.readAllStandardOutput().toStdString();
    r.err = reader.readAllStandardError().toStdString();
    return r;
}

}  // namespace e2e

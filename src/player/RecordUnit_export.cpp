// "Stop/Save" of the Export Record window: the recording list written as a MIDI text file
// (one track per recorded channel after a fixed track 0), and the "Scorvex" button.
#include "player/RecordUnit.h"

#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <map>
#include <tuple>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {
const std::string stars = " ******************************************";

void put(std::string &line, size_t pos, const std::string &text)
{
    if (line.size() < pos + text.size())
        line.resize(pos + text.size(), ' ');
    line.replace(pos, text.size(), text);
}

// Bar, beat and tick into the first twelve characters of a line. Bars up to 9999 fit (the
// fourth digit takes the leading blank); wider ones put their extra leading digits in front.
void puttime(std::string &line, const rectype &r)
{
    std::string bar = std::to_string(r.midii);
    std::string extra;
    if (bar.size() > 4) {
        extra = bar.substr(0, bar.size() - 4);
        bar = bar.substr(bar.size() - 4);
    }
    put(line, 4 - bar.size(), bar);
    put(line, 4, ":");
    const std::string beat = std::to_string(r.midij);
    put(line, 6, beat.size() == 1 ? beat + " " : beat.substr(0, 2));
    put(line, 8, ":");
    const std::string tick = std::to_string(r.midik);
    if (tick.size() >= 3)
        put(line, 9, tick.substr(0, 3));
    else if (tick.size() == 2)
        put(line, 10, tick);
    else
        put(line, 10, tick + " ");
    line = extra + line;
}

std::string octavedigit(int note) { return note >= 12 && note <= 23 ? "-1" : std::to_string(note / 12 - 2); }

std::string padleft(const std::string &s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

bool samefile(const std::string &a, const std::string &b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code e1, e2;
    const auto ca = std::filesystem::weakly_canonical(a, e1);
    const auto cb = std::filesystem::weakly_canonical(b, e2);
    return !e1 && !e2 ? ca == cb : a == b;
}
}  // namespace

// The program a track announces: the channel's instrument as chosen in the instrument
// window; unset or program 0 reads as 2.
static int exportprogram(int chan)
{
    const int program = Instrumentform && chan >= 1 && chan <= 16 ? Instrumentform->ar[chan] : -1;
    return program < 1 ? 2 : program;
}

void Tmiditextform::settemplates()
{
    noteonstr = "   6: 1:  0 |On Note\t | chan= 1   | pitch=E 2  | vol=    ";
    noteoffstr = "   2: 1:  0 |(Off) Note  | chan= 1   | pitch=a 2  | vol=    ";
    pchbndstr = "   6: 1:  0 |Pitch Wheel | chan= 1   | bend=";
}

std::string Tmiditextform::noteline(const rectype &r) const
{
    std::string line = r.midion ? noteonstr : noteoffstr;
    puttime(line, r);
    const size_t chanpos = r.midion ? 30 : 33, pitchpos = r.midion ? 42 : 45;
    put(line, chanpos, std::to_string(r.midichan));
    const std::string &name = sharpnames[noteClass(r.midinum)];
    put(line, pitchpos, std::string(1, name[0]) + (name.size() > 1 && name[1] == '#' ? "#" : " ") +
                            octavedigit(r.midinum));
    if (r.midion) {
        const std::string v = std::to_string(r.vol);
        put(line, 53, v.size() == 1 ? v + " " : v);
    } else
        put(line, 56, "0");
    return line;
}

// Steps 3-5 on a copy of the rows: channels in order of appearance, pitch classes, notes of
// no length (with the keyboard's Acc or Trig) and note-offs without a note-on left out.
std::vector<rectype> Tmiditextform::exportrows(std::vector<int> &chans) const
{
    std::vector<rectype> rows;
    for (recpointer r = mr1st; r && r->link; r = r->link)
        rows.push_back(*r);
    chans.clear();
    uint32_t latest = 0;
    for (rectype &r : rows) {
        if (r.midichan >= 1 && r.midichan <= 16 &&
            std::find(chans.begin(), chans.end(), r.midichan) == chans.end())
            chans.push_back(r.midichan);
        if (r.midion)
            latest = std::max(latest, r.miditime);
        for (int i = 1; i <= 12; ++i)
            for (int j = 3; j <= 6; ++j) {
                const int e = LayoutForm->plonums[i][j].note;
                if (e == r.midinum || e == r.midinum - 12 || e == r.midinum + 12)
                    r.midinote = static_cast<uint8_t>(i);
            }
    }
    // Notes of no length: each note-on takes the first note-off of its channel, note and time
    // that no earlier note-on took (one pass with a queue per key, not a search per note).
    if (PianoGraph->acctrig->Checked() || PianoGraph->onptchan->Checked()) {
        std::map<std::tuple<int, int, uint32_t>, std::deque<size_t>> offs;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].midion)
                offs[{rows[i].midichan, rows[i].midinum, rows[i].miditime}].push_back(i);
        for (rectype &on : rows) {
            if (!on.midion || on.midinum == 0)
                continue;
            auto it = offs.find({on.midichan, on.midinum, on.miditime});
            if (it == offs.end() || it->second.empty())
                continue;
            rectype &off = rows[it->second.front()];
            it->second.pop_front();
            on.midinum = off.midinum = 0;
            on.miditime = off.miditime = latest + 100;
        }
    }
    // Counts per channel and note (all 128 notes, so high notes pair like the others).
    std::vector<int> count(17 * 128, 0);
    for (rectype &r : rows) {
        if (r.midichan < 1 || r.midichan > 16)
            continue;
        int &c = count[r.midichan * 128 + r.midinum];
        if (r.midion)
            ++c;
        else if (c == 0)
            r.midinum = 0;
        else
            --c;
    }
    // A note still sounding when the take ends (the player's Stop silences through the port
    // reset, which records nothing) is released at the end of the take.
    const std::vector<rectype> offs = unreleased(rows, takeend());
    rows.insert(rows.end(), offs.begin(), offs.end());
    return rows;
}

std::string Tmiditextform::exporttext(const std::vector<rectype> &rows, const std::vector<int> &chans,
                                      const std::vector<std::string> *opened) const
{
    std::ostringstream o;
    const int tracks = opened ? numtracks + int(chans.size()) : int(chans.size()) + 1;
    // The rows' positions were counted by the clock owner's song step: Player 2's division and
    // meter while it owns the tick (it may differ from a file Player 1 has imported).
    const bool p2 = p2active && zmidiplayer;
    const uint16_t division = p2 ? zmidiplayer->divsn : midiplayer->divsn;
    const uint16_t beats = p2 ? zmidiplayer->bpm : midiplayer->bpm;
    o << "MThd | Format=1 | # of Tracks=" << tracks << " | Division=" << division << "\n\n";
    const std::string nameline = "   1: 1:  0 |Track Name  | len=8     |";
    const std::string untitled = "\t    0x75 0x6E 0x74 0x69 0x74 0x6C 0x65 0x64\t\t   ";
    const std::string textlines = "\t    |Text\t | len=12    |\n"
                                  "\t    0x45 0x78 0x70 0x6F 0x72 0x74 0x20 0x54 0x61 0x6B 0x65 <-10->\n"
                                  "\t    0x0A\t\t\t\t\t\t   <.>\n";
    const std::string endline = "\t    |End of track|\n";
    if (opened)
        for (const std::string &l : *opened)
            o << l << "\n";
    else
        o << "Track #0" << stars << "\n";
    o << "    Time       Event\n";
    if (!opened) {
        o << nameline << "\n" << untitled << "<Quorvanta>\n" << textlines;
        o << "\t    |Time Sig\t | " << padleft(std::to_string(beats), 2)
          << "/4     | MIDI-clocks\\click=24 | 32nds\\quarter=8\n";
        o << "\t    |Key Sig\t |  C Major  |\n";
        o << "\t    |Tempo\t | BPM=137   | \n";
        o << endline;
    }
    for (size_t k = 0; k < chans.size(); ++k) {
        const int ch = chans[k];
        o << "\n" << "Track #" << numtracks + int(k) + 1 << stars << "\n";
        o << "    Time       Event\n";
        o << nameline << "\n" << untitled << "<untitled>\n" << textlines;
        std::string pgm = "\t    |Program\t | chan= 1   | pgm #=";
        put(pgm, 23, std::to_string(ch));
        o << pgm << padleft(std::to_string(exportprogram(ch)), 3) << "\n";
        for (const rectype &r : rows)
            if (r.midichan == ch && r.midinum >= 12)  // note 11 has no octave digit
                o << noteline(r) << "\n";
        o << endline;
    }
    return o.str();
}

void Tmiditextform::StoprecordClick(TObject *)
{
    // 1. Recording stops.
    recmidi->setVisible(false);
    Recording->setVisible(false);
    Stoprecord->setEnabled(false);
    Startreset->setEnabled(true);
    Pauserecord->setCaption("Pause");
    Pauserecord->setEnabled(false);
    // 2. A cancelled dialog keeps the recording for another try.
    FileDialogSpec spec;
    spec.filter = "midi text file (*.txt)|*.txt";
    spec.defaultExt = "txt";
    std::string path;
    if (!dialogs().SaveFile(spec, path) || path.empty()) {
        Stoprecord->setEnabled(true);
        return;
    }
    std::vector<int> chans;
    const std::vector<rectype> rows = exportrows(chans);
    // 6.
    LayoutForm->midiOutReset();
    PianoGraph->newmidioutreset();
    // 7. Never write over the file the tracks are copied from.
    std::vector<std::string> opened;
    const bool multi = multit->Checked();
    if (multi) {
        const std::string &source = midiplayer->Openmiditext.fileName;
        if (samefile(path, source)) {
            dialogs().ShowMessage("The export cannot replace the opened file \"" + source +
                                  "\": choose another name.");
            Stoprecord->setEnabled(true);
            return;
        }
        std::ifstream in(source);
        if (!in) {
            dialogs().ShowMessage("Cannot open file \"" + source + "\".");
            Stoprecord->setEnabled(true);
            return;
        }
        std::string l;
        for (int n = 1; std::getline(in, l); ++n) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (n >= 3)
                opened.push_back(l);
        }
    }
    // 8.-11. Written beside the target first, so a failed write leaves the old file.
    const std::string text = exporttext(rows, chans, multi ? &opened : nullptr);
    const std::string tmp = path + ".tmp";
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) {
            out << text;
            out.flush();
            ok = static_cast<bool>(out);
        }
    }
    std::error_code ec;
    if (ok)
        std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        dialogs().ShowMessage("Cannot create file \"" + path + "\".");
        Stoprecord->setEnabled(true);
        return;
    }
    // 12.
    freereclist(mr1st);
    mr1st = mr1c = mr1n = newrecnode();
}

std::string Tmiditextform::converterpath()
{
    // The main window knows the converter's file beside this program (its "Open Scorvex").
    return Form1->converterPath;
}

void Tmiditextform::txtmidiClick(TObject *)
{
    // Started from the program's own folder by its full name, no shell and no arguments; a
    // failed start is not reported.
    QProcess::startDetached(QString::fromStdString(converterpath()), QStringList{});
}

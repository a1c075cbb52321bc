// "Stop/Save" of the Export Record window: the recording list written as a MIDI text file
// (one track per recorded channel after a fixed track 0), and the "Scorvex" button.
#include "player/RecordUnit.h"

#include "keyboard/piangraph.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"
#include "player/TakeTempo.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"
#include "songfile/SongSave.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace {
constexpr std::string_view stars = " ******************************************";

// Unsigned decimal digits of v.
std::string_view digits(char (&buf)[24], uint64_t v)
{
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return {buf, size_t(r.ptr - buf)};
}

// Writes `text` over the line that starts at `line` in `out`, from column `pos`, growing the
// line with blanks where it is shorter.
void put(std::string &out, size_t line, size_t pos, std::string_view text)
{
    const size_t at = line + pos;
    if (out.size() < at + text.size())
        out.resize(at + text.size(), ' ');
    std::memcpy(out.data() + at, text.data(), text.size());
}

// Bar, beat and tick into the first twelve characters of the line at `line`. Bars up to 9999
// fit (the fourth digit takes the leading blank); wider ones put their extra leading digits in
// front.
void puttime(std::string &out, size_t line, const rectype &r)
{
    char b[24];
    std::string_view bar = digits(b, r.midii);
    std::string_view extra;
    if (bar.size() > 4) {
        extra = bar.substr(0, bar.size() - 4);
        bar = bar.substr(bar.size() - 4);
    }
    put(out, line, 4 - bar.size(), bar);
    put(out, line, 4, ":");
    char bb[24];
    const std::string_view beat = digits(bb, r.midij);
    put(out, line, 6, beat.substr(0, 2));
    if (beat.size() == 1)
        put(out, line, 7, " ");
    put(out, line, 8, ":");
    char tb[24];
    const std::string_view tick = digits(tb, r.midik);
    if (tick.size() >= 3) {
        put(out, line, 9, tick.substr(0, 3));
    } else if (tick.size() == 2) {
        put(out, line, 10, tick);
    } else {
        put(out, line, 10, tick);
        put(out, line, 11, " ");
    }
    if (!extra.empty())
        out.insert(line, extra);
}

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

// One note line appended to `out`, built in place from its template.
void Tmiditextform::appendnoteline(std::string &out, const rectype &r) const
{
    const size_t line = out.size();
    out += r.midion ? noteonstr : noteoffstr;
    const size_t chanpos = r.midion ? 30 : 33, pitchpos = r.midion ? 42 : 45;
    char b[24];
    put(out, line, chanpos, digits(b, r.midichan));
    const std::string &name = sharpnames[noteClass(r.midinum)];
    char pitch[8];
    size_t n = 0;
    pitch[n++] = name[0];
    pitch[n++] = name.size() > 1 && name[1] == '#' ? '#' : ' ';
    if (r.midinum >= 12 && r.midinum <= 23) {
        pitch[n++] = '-';
        pitch[n++] = '1';
    } else {
        n += size_t(std::to_chars(pitch + n, pitch + sizeof pitch, r.midinum / 12 - 2).ptr - (pitch + n));
    }
    put(out, line, pitchpos, std::string_view(pitch, n));
    if (r.midion) {
        const std::string_view v = digits(b, r.vol);
        put(out, line, 53, v);
        if (v.size() == 1)
            put(out, line, 54, " ");
    } else {
        put(out, line, 56, "0");
    }
    // The time goes last: a bar above 9999 puts digits in front, moving the other columns.
    puttime(out, line, r);
}

std::string Tmiditextform::noteline(const rectype &r) const
{
    std::string line;
    appendnoteline(line, r);
    return line;
}

// Steps 3-5 on a copy of the rows: channels in order of appearance, pitch classes, notes of
// no length (with the keyboard's Acc or Trig) and note-offs without a note-on left out.
std::vector<rectype> Tmiditextform::exportrows(std::vector<int> &chans) const
{
    size_t count = 0;
    for (recpointer r = mr1st; r && r->link; r = r->link)
        ++count;
    std::vector<rectype> rows;
    rows.reserve(count + 64);
    for (recpointer r = mr1st; r && r->link; r = r->link)
        rows.push_back(*r);
    chans.clear();
    // The pitch class each note takes: the last voicing row (entries 3 to 6) that holds the
    // note, the note - 12 or the note + 12; 0 where none does (the row keeps its own).
    std::array<uint8_t, 256> pclass{};
    for (int m = 0; m < 256; ++m)
        for (int i = 1; i <= 12; ++i)
            for (int j = 3; j <= 6; ++j) {
                const int e = LayoutForm->plonums[i][j].note;
                if (e == m || e == m - 12 || e == m + 12)
                    pclass[size_t(m)] = static_cast<uint8_t>(i);
            }
    uint32_t latest = 0;
    bool seen[17] = {};
    for (rectype &r : rows) {
        if (r.midichan >= 1 && r.midichan <= 16 && !seen[r.midichan]) {
            seen[r.midichan] = true;
            chans.push_back(r.midichan);
        }
        if (r.midion)
            latest = std::max(latest, r.miditime);
        if (const uint8_t pc = pclass[r.midinum])
            r.midinote = pc;
    }
    // Notes of no length: each note-on takes the first note-off after it of its channel, note and
    // time that no earlier note-on took (the note-offs sorted by that key once, not a search per
    // note). A note-off before it at that time releases an earlier strike of the note (a Trig
    // striking one note again): taking it would leave out both notes. The time is the recording
    // clock and the song position both: the clock stands still while nothing plays, the position
    // (which the file's lines carry) moves on, and a note whose release is written at a later
    // position than its strike has a length.
    if (PianoGraph->acctrig->Checked() || PianoGraph->onptchan->Checked()) {
        using Key = std::pair<uint64_t, uint64_t>;
        auto key = [](const rectype &r) {
            return Key{(uint64_t(r.midichan) << 40) | (uint64_t(r.midinum) << 32) | r.miditime,
                       (uint64_t(r.midii) << 32) | (uint64_t(r.midij) << 16) | r.midik};
        };
        std::vector<std::pair<Key, uint32_t>> offs;  // key, row; sorted, rows in list order
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].midion)
                offs.emplace_back(key(rows[i]), uint32_t(i));
        std::sort(offs.begin(), offs.end());
        std::vector<bool> taken(offs.size(), false);
        for (size_t i = 0; i < rows.size(); ++i) {
            rectype &on = rows[i];
            if (!on.midion || on.midinum == 0)
                continue;
            const Key k = key(on);
            auto it = std::lower_bound(offs.begin(), offs.end(), std::pair<Key, uint32_t>(k, uint32_t(i + 1)));
            while (it != offs.end() && it->first == k && taken[size_t(it - offs.begin())])
                ++it;
            if (it == offs.end() || it->first != k)
                continue;
            taken[size_t(it - offs.begin())] = true;
            rectype &off = rows[it->second];
            on.midinum = off.midinum = 0;
            on.miditime = off.miditime = latest + 100;
        }
    }
    // Counts per channel and note (all 128 notes, so high notes pair like the others).
    std::vector<int> counts(17 * 128, 0);
    for (rectype &r : rows) {
        if (r.midichan < 1 || r.midichan > 16)
            continue;
        int &c = counts[r.midichan * 128 + r.midinum];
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

void Tmiditextform::exporttext(std::string &o, const std::vector<rectype> &rows, const std::vector<int> &chans,
                               const std::vector<std::string> *opened, uint32_t microsperquarter) const
{
    o.clear();
    o.reserve(rows.size() * 64 + 4096);
    const int tracks = opened ? numtracks + int(chans.size()) : int(chans.size()) + 1;
    // The rows' positions were counted by the clock owner's song step: Player 2's division and
    // meter while it owns the tick (it may differ from a file Player 1 has imported).
    const bool p2 = p2active && zmidiplayer;
    const uint16_t division = p2 ? zmidiplayer->divsn : midiplayer->divsn;
    const uint16_t beats = p2 ? zmidiplayer->bpm : midiplayer->bpm;
    char b[24];
    o += "MThd | Format=1 | # of Tracks=";
    o += digits(b, uint64_t(std::max(tracks, 0)));
    o += " | Division=";
    o += digits(b, division);
    o += "\n\n";
    constexpr std::string_view nameline = "   1: 1:  0 |Track Name  | len=8     |\n";
    constexpr std::string_view untitled = "\t    0x75 0x6E 0x74 0x69 0x74 0x6C 0x65 0x64\t\t   ";
    constexpr std::string_view textlines = "\t    |Text\t | len=12    |\n"
                                           "\t    0x45 0x78 0x70 0x6F 0x72 0x74 0x20 0x54 0x61 0x6B 0x65 <-10->\n"
                                           "\t    0x0A\t\t\t\t\t\t   <.>\n";
    constexpr std::string_view endline = "\t    |End of track|\n";
    if (opened)
        for (const std::string &l : *opened) {
            o += l;
            o += '\n';
        }
    else {
        o += "Track #0";
        o += stars;
        o += '\n';
    }
    o += "    Time       Event\n";
    if (!opened) {
        o += nameline;
        o += untitled;
        o += "<Quorvanta>\n";
        o += textlines;
        o += "\t    |Time Sig\t | " + padleft(std::to_string(beats), 2) + "/4     | MIDI-clocks\\click=24 | 32nds\\quarter=8\n";
        o += "\t    |Key Sig\t |  C Major  |\n";
        // The tempo the take was played at, as the converter writes it: the whole beats for the
        // eye, the microseconds for the player.
        const uint32_t us = std::clamp<uint32_t>(microsperquarter, 1, 0xFFFFFF);
        std::string bpmtext(digits(b, (60000000ull + us / 2) / us));
        bpmtext.resize(std::max<size_t>(bpmtext.size(), 6), ' ');
        o += "\t    |Tempo\t | BPM=" + bpmtext + "| micros\\quarter=";
        o += digits(b, us);
        o += '\n';
        o += endline;
    }
    // Each channel's rows in list order, found in one pass.
    std::array<std::vector<uint32_t>, 17> bychan;
    for (size_t i = 0; i < rows.size(); ++i) {
        const rectype &r = rows[i];
        if (r.midichan >= 1 && r.midichan <= 16 && r.midinum >= 12)  // note 11 has no octave digit
            bychan[r.midichan].push_back(uint32_t(i));
    }
    for (size_t k = 0; k < chans.size(); ++k) {
        const int ch = chans[k];
        o += "\nTrack #";
        o += digits(b, uint64_t(numtracks + int(k) + 1));
        o += stars;
        o += "\n    Time       Event\n";
        o += nameline;
        o += untitled;
        o += "<untitled>\n";
        o += textlines;
        const size_t pgm = o.size();
        o += "\t    |Program\t | chan= 1   | pgm #=";
        put(o, pgm, 23, digits(b, uint64_t(ch)));
        o += padleft(std::to_string(exportprogram(ch)), 3);
        o += '\n';
        if (ch >= 1 && ch <= 16)
            for (uint32_t i : bychan[ch]) {
                appendnoteline(o, rows[i]);
                o += '\n';
            }
        o += endline;
    }
}

std::string Tmiditextform::exporttext(const std::vector<rectype> &rows, const std::vector<int> &chans,
                                      const std::vector<std::string> *opened) const
{
    std::string o;
    exporttext(o, rows, chans, opened, playedtempo());
    return o;
}

uint32_t Tmiditextform::playedtempo() const
{
    // The clock owner's song step counted the rows' positions.
    const bool p2 = p2active && zmidiplayer;
    const uint16_t division = p2 ? zmidiplayer->divsn : midiplayer->divsn;
    if (const uint32_t timed = taketempo.microsperquarter(division))
        return timed;
    const int sfv = midiplayer->mainsfv;  // Player 2 steps on Player 1's divider too
    const int fvar = p2 ? zmidiplayer->fvar : midiplayer->fvar;
    uint64_t tickus = uint64_t(midiplayer->Timer1->Interval()) * 1000;
    if (Form1->Defain->Checked())
        tickus = taketempo.clockgap() ? taketempo.clockgap() : 20833;  // 24 clocks a quarter at 120 BPM
    return steptempo(tickus, sfv, fvar, division);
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
    midiplayer->resetoutput();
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
    // 8.-11. The whole text in one buffer, written beside the target first, so a failed write
    // leaves the old file.
    std::string text;
    exporttext(text, rows, chans, multi ? &opened : nullptr, playedtempo());
    std::string error;
    if (!songfile::saveReplacing(path, text, error)) {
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

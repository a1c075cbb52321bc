#pragma once
// The "Export Record" window: the one recording list that every play path appends to while
// the user records, with its start, pause and resume.
#include "controls/Controls.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

class Tmiditextform : public TForm {
public:
    Tmiditextform();
    ~Tmiditextform() override;
    void FormCreate();

    // The recording list: rectype nodes ended by an empty node, which the next row fills.
    recpointer mr1st = nullptr;  // head
    recpointer mr1c = nullptr;   // the empty end node
    recpointer mr1n = nullptr;   // the node allocated last
    uint16_t timercnt = 0;       // recording clock, copied into each row's miditime
    int32_t numtracks = 0;

    TGroupBox *ExportGroup = nullptr;  // "Export Midi Record"
    TLabel *recmidi = nullptr;         // "Recording" / "Paused"
    TLabel *Recording = nullptr;       // "Recording"
    TButton *txtmidi = nullptr;        // "Scorvex"
    TButton *Startreset = nullptr;     // "Start / Reset"
    TButton *Stoprecord = nullptr;     // "Stop/Save"
    TButton *Pauserecord = nullptr;    // "Pause" / "Resume"
    TCheckBox *multit = nullptr;       // "Multitrack with opened txt (Player1)"

    // Recording runs while "Pause" is enabled and reads "Pause".
    bool recording() const;
    // Appends one row: fills the end node with `row` (miditime, the song position and match
    // are set here), links a new empty end node after it and makes that the end node.
    void appendrow(const rectype &row);

    // The rows before the end node, in list order.
    std::vector<rectype> rows() const;
    // Where the take ends now: the recording clock and the song position, never before the
    // last row.
    rectype takeend() const;
    // A note-off row at the end of the take for every note the recording leaves sounding.
    void closeheld();

    void StartresetClick(TObject *Sender);
    void PauserecordClick(TObject *Sender);
    void FormClose(TObject *Sender);

    // The MIDI text export.
    std::string noteonstr, noteoffstr, pchbndstr;  // line templates
    void settemplates();
    std::string noteline(const rectype &r) const;
    void appendnoteline(std::string &out, const rectype &r) const;
    std::vector<rectype> exportrows(std::vector<int> &chans) const;
    // The whole file into `out`, the tempo line from `microsperquarter`.
    void exporttext(std::string &out, const std::vector<rectype> &rows, const std::vector<int> &chans,
                    const std::vector<std::string> *opened, uint32_t microsperquarter) const;
    std::string exporttext(const std::vector<rectype> &rows, const std::vector<int> &chans,
                           const std::vector<std::string> *opened) const;
    // Microseconds per quarter the recording was played at: as the clock that ran it timed it,
    // or from the clock owner's interval and step while too little was timed.
    uint32_t playedtempo() const;
    void StoprecordClick(TObject *Sender);
    void txtmidiClick(TObject *Sender);
    static std::string converterpath();

private:
    void newList();
    void runrecordclock();
};
extern FormSlot<Tmiditextform> miditextform;

// The step width a recording takes: the largest one not above `step` whose whole steps fill
// a beat of `division` ticks (24 for a step of 25 against 192).
uint16_t fittingstep(uint16_t division, uint16_t step);

// Note-off rows for the notes `rows` leave sounding: one for each note-on (above note 0, on
// channels 1..16) that no later note-off of its channel and note releases, in the order the
// notes were struck, each with the time and song position of `end`.
std::vector<rectype> unreleased(const std::vector<rectype> &rows, const rectype &end);

// The rows a take keeps: every row up to its last note-on `last`, and after it the note-offs
// that release a kept note, so no note of the loop sounds on through its passes. Rows of notes
// 10 and below are left to the caller.
class TakeKeeper {
public:
    explicit TakeKeeper(uint32_t last) : last_(last), open_(17 * 128, 0) {}
    bool keep(const rectype &r);

private:
    uint32_t last_;
    std::vector<uint16_t> open_;  // kept note-ons not yet released, per channel and note
};

// One row for the recording list, while recording runs and the channel is not one that MIDI
// input drives; nothing otherwise. Every sounding and releasing path calls it.
// Byte fields take the low byte of each value.
void recordrow(int vol, int midinote, int midioct, int midinum, bool midion, int midichan);

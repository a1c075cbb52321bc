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

    void StartresetClick(TObject *Sender);
    void PauserecordClick(TObject *Sender);
    void FormClose(TObject *Sender);

    // The MIDI text export.
    std::string noteonstr, noteoffstr, pchbndstr;  // line templates
    void settemplates();
    std::string noteline(const rectype &r) const;
    std::vector<rectype> exportrows(std::vector<int> &chans) const;
    std::string exporttext(const std::vector<rectype> &rows, const std::vector<int> &chans,
                           const std::vector<std::string> *opened) const;
    void StoprecordClick(TObject *Sender);
    void txtmidiClick(TObject *Sender);
    static std::string converterpath();

private:
    void newList();
};
extern Tmiditextform *miditextform;

// One row for the recording list, while recording runs and the channel is not one that MIDI
// input drives; nothing otherwise. Every sounding and releasing path calls it.
// Byte fields take the low byte of each value.
void recordrow(int vol, int midinote, int midioct, int midinum, bool midion, int midichan);

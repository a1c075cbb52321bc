/*
 * Collects sounded notes as timed rows in a linked list and measures the tempo they were taken at.
 * Notes come in through recordrow, which drops those not wanted and hands the rest to the form,
 * where appendrow stamps them with the current song position. StartresetClick has to run first: it
 * empties the list, restarts the tempo measurement and enables Pause, on which recording()
 * depends. closeheld then adds note-offs for keys still sounding, while TakeTempo turns clock time
 * and song position into microseconds per quarter note.
 */
#include "player/RecordUnit.h"

#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "player/TakeTempo.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <tuple>

FormSlot<Tmiditextform> miditextform;

// Stop and Pause begin disabled. With Pause disabled recording() is false, so no row is taken
// until StartresetClick enables it.
Tmiditextform::Tmiditextform()
{
    setName("miditextform");
    setCaption("Export Record");
    setClientWidth(330);
    setClientHeight(150);
    ExportGroup = new TGroupBox(this, "ExportGroup");
    ExportGroup->setCaption("Export Midi Record");
    ExportGroup->setBounds(8, 4, 314, 52);
    recmidi = new TLabel(ExportGroup, "recmidi");
    recmidi->setCaption("Recording");
    recmidi->setBounds(12, 22, 80, 16);
    recmidi->setVisible(false);
    txtmidi = new TButton(ExportGroup, "txtmidi");
    txtmidi->setCaption("Scorvex");
    txtmidi->setBounds(220, 18, 80, 24);
    txtmidi->OnClick = [this](TObject *s) { txtmidiClick(s); };
    Recording = new TLabel(this, "Recording");
    Recording->setCaption("Recording");
    Recording->setBounds(110, 26, 80, 16);
    Recording->setVisible(false);
    Startreset = new TButton(this, "Startreset");
    Startreset->setCaption("Start / Reset");
    Startreset->setBounds(8, 64, 100, 26);
    Startreset->OnClick = [this](TObject *s) { StartresetClick(s); };
    Stoprecord = new TButton(this, "Stoprecord");
    Stoprecord->setCaption("Stop/Save");
    Stoprecord->setBounds(114, 64, 100, 26);
    Stoprecord->setEnabled(false);
    Stoprecord->OnClick = [this](TObject *s) { StoprecordClick(s); };
    Pauserecord = new TButton(this, "Pauserecord");
    Pauserecord->setCaption("Pause");
    Pauserecord->setBounds(220, 64, 100, 26);
    Pauserecord->setEnabled(false);
    Pauserecord->OnClick = [this](TObject *s) { PauserecordClick(s); };
    multit = new TCheckBox(this, "multit");
    multit->setCaption("Multitrack with opened txt (Player1)");
    multit->setBounds(8, 100, 300, 20);
    multit->setEnabled(false);
    OnClose = [this](TObject *s) { FormClose(s); };
}

Tmiditextform::~Tmiditextform() { freereclist(mr1st); }

void Tmiditextform::FormCreate()
{
    newList();
    timercnt = 0;
}

void Tmiditextform::newList()
{
    // Nothing reads the rows of a list that is started again, so they go.
    freereclist(mr1st);
    // All three pointers share one blank node. The list keeps such a node at its tail: mr1c points
    // at it, and the next row is written into it.
    mr1st = mr1c = mr1n = newrecnode();
}

bool Tmiditextform::recording() const
{
    // The button itself holds the state: enabled with "Pause" while taking, "Resume" while paused.
    // Changing the caption text in one place only would stop rows from being recorded.
    return Pauserecord->Enabled() && Pauserecord->Caption() == "Pause";
}

void Tmiditextform::appendrow(const rectype &row)
{
    if (!mr1c)
        newList();
    *mr1c = row;
    // The time and position the caller passed are overwritten here, which is why recordrow leaves
    // them unset.
    mr1c->miditime = timercnt;
    mr1c->midii = static_cast<uint16_t>(posbar);
    mr1c->midij = static_cast<uint16_t>(posbeat);
    mr1c->midik = static_cast<uint16_t>(postick);
    mr1c->match = false;
    mr1n = newrecnode();
    // Copying the row also replaced this node's link, so the link has to be set after the copy.
    mr1c->link = mr1n;
    mr1c = mr1n;
}

std::vector<rectype> Tmiditextform::rows() const
{
    std::vector<rectype> v;
    // Stops before mr1c, the blank tail. The copies still carry their link pointers, which dangle
    // once newList frees the nodes.
    for (recpointer r = mr1st; r && r != mr1c && r->link; r = r->link)
        v.push_back(*r);
    return v;
}

// Gives the later of the running counters and the last row, so that no closing note-off lands
// before a note already taken.
rectype Tmiditextform::takeend() const
{
    rectype end;
    end.miditime = timercnt;
    end.midii = static_cast<uint16_t>(posbar);
    end.midij = static_cast<uint16_t>(posbeat);
    // A negative tick would wrap in the unsigned field, -1 becoming 65535.
    end.midik = static_cast<uint16_t>(std::max<int32_t>(postick, 0));
    recpointer last = nullptr;
    for (recpointer r = mr1st; r && r != mr1c && r->link; r = r->link)
        last = r;
    if (last) {
        end.miditime = std::max(end.miditime, last->miditime);
        // Compares bar first, then beat, then tick: 3:1:0 is later than 2:4:90.
        auto pos = [](const rectype &r) { return std::tuple(r.midii, r.midij, r.midik); };
        if (pos(*last) > pos(end)) {
            end.midii = last->midii;
            end.midij = last->midij;
            end.midik = last->midik;
        }
    }
    return end;
}

// Writes the rows directly, since appendrow would replace the end position from takeend with the
// counters. The note-offs are worked out once, before the first is appended, and a second call
// finds nothing left to close.
void Tmiditextform::closeheld()
{
    if (!mr1c)
        newList();
    for (const rectype &off : unreleased(rows(), takeend())) {
        *mr1c = off;
        mr1n = newrecnode();
        mr1c->link = mr1n;
        mr1c = mr1n;
    }
}

std::vector<rectype> unreleased(const std::vector<rectype> &rows, const rectype &end)
{
    // One queue of row indexes per channel and key: channel 2, key 60 is entry 2 * 128 + 60 = 316.
    // Channel 0's entries stay empty.
    std::vector<std::vector<size_t>> open(17 * 128);
    for (size_t i = 0; i < rows.size(); ++i) {
        const rectype &r = rows[i];
        if (r.midinum == 0 || r.midinum > 127 || r.midichan < 1 || r.midichan > 16)
            continue;
        std::vector<size_t> &key = open[r.midichan * 128 + r.midinum];
        if (r.midion)
            key.push_back(i);
        else if (!key.empty())
            key.erase(key.begin());  // the oldest sounding one is released
    }
    std::vector<size_t> held;
    for (const std::vector<size_t> &key : open)
        held.insert(held.end(), key.begin(), key.end());
    // The indexes were gathered key by key; sorting them puts the note-offs in the order the notes
    // were struck.
    std::sort(held.begin(), held.end());
    std::vector<rectype> offs;
    for (size_t i : held) {
        rectype off = rows[i];
        off.vol = 0;
        off.midion = false;
        off.match = false;
        off.miditime = end.miditime;
        off.midii = end.midii;
        off.midij = end.midij;
        off.midik = end.midik;
        off.link = nullptr;
        offs.push_back(off);
    }
    return offs;
}

// Keeps every row up to last_, and after it only note-offs that close a note still open. With
// last_ at 100, a note struck at 90 keeps its off at 120, but a second off at 130 is dropped. Rows
// must come in time order, as open_ counts the notes from call to call.
bool TakeKeeper::keep(const rectype &r)
{
    const bool paired = r.midichan <= 16 && r.midinum <= 127;
    uint16_t *open = paired ? &open_[r.midichan * 128 + r.midinum] : nullptr;
    if (r.miditime <= last_) {
        if (open && r.midion)
            ++*open;
        else if (open && *open > 0)
            --*open;
        return true;
    }
    if (r.midion || !open || *open == 0)
        return false;
    --*open;
    return true;
}

// Finds the largest step not above the given one that divides the beat evenly: 100 against 480
// becomes 96, and 500 is first cut to 480. The search ends at 1 at the latest.
uint16_t fittingstep(uint16_t division, uint16_t step)
{
    if (division == 0 || step == 0)
        return step;
    uint16_t d = std::min(step, division);
    while (d > 1 && division % d != 0)
        --d;
    return d;
}

void Tmiditextform::StartresetClick(TObject *Sender)
{
    recmidi->setVisible(true);
    timercnt = 0;
    midiplayer->Timer1->setEnabled(false);
    // A file imported into Player 1 keeps its own division, meter and step, and goes on
    // playing where it is: starting a recording never changes how it sounds.
    const bool fileloaded = midiplayer->mf1st && midiplayer->mf1st->link;
    // Read before playbool is cleared further down; it decides whether the song position is kept.
    const bool fileplays = fileloaded && midiplayer->playbool;
    if (p2active) {
        zmidiplayer->seq1732 = false;
        if (!multit->Checked()) {
            zmidiplayer->divsn = zmidiplayer->sngdivsn;
            zmidiplayer->bpm = zmidiplayer->sngbpm;
            zmidiplayer->fvar = fittingstep(zmidiplayer->sngdivsn, zmidiplayer->sngfvar);
        }
    } else if (!multit->Checked() && !fileloaded) {
        // The song's step is kept only where whole steps fill a beat (a song file's 25 against
        // 192 becomes 24), so evenly played notes stay evenly spaced in the export.
        midiplayer->divsn = midiplayer->sngdivsn;
        midiplayer->bpm = midiplayer->sngbpm;
        midiplayer->fvar = fittingstep(midiplayer->sngdivsn, midiplayer->sngfvar);
    }
    Stoprecord->setEnabled(true);
    settemplates();
    newList();
    taketempo.start();
    Startreset->setEnabled(false);
    Pauserecord->setEnabled(true);
    // A file that goes on playing keeps its bar and beat, so the rows are stamped with its
    // position; otherwise the take begins at bar 1, beat 1.
    if (!fileplays || multit->Checked()) {
        posbar = 1;
        posbeat = 1;
        postick = 0;
    }
    timercnt = 1;
    if (multit->Checked()) {
        // The opened file starts again from its beginning, in step with the recording.
        midiplayer->StopClick(Sender);
        midiplayer->StopMouseUp(Sender, mbLeft, TShiftState{}, 0, 0);
        midiplayer->PlayfileClick(Sender);
    } else {
        if (!fileplays)
            midiplayer->playbool = false;
        numtracks = 0;
    }
    runrecordclock();
}

// The recording's clock: the player's timer, or under an outside clock the player's tick on
// every clock message (as after a start of play), so the song position moves on and the take is
// timed whether or not a loop plays; otherwise every note would land on the take's first beat.
void Tmiditextform::runrecordclock()
{
    midiplayer->resumeClock();
    if (Form1 && Form1->Defain->Checked())
        midiplayer->dotimer = true;
}

void Tmiditextform::PauserecordClick(TObject *)
{
    if (Pauserecord->Caption() == "Pause") {
        Pauserecord->setCaption("Resume");
        recmidi->setCaption("Paused");
        midiplayer->Timer1->setEnabled(false);
        // The outside clock's messages keep coming: its tick is held instead, so the song
        // position stays where Pause found it until Resume, as on the timer.
        if (Form1 && Form1->Defain->Checked())
            midiplayer->dotimer = false;
    } else {
        Pauserecord->setCaption("Pause");
        recmidi->setCaption("Recording");
        runrecordclock();
    }
}

// Disabling Pause also ends the taking of rows, through recording(). The rows already taken stay
// in the list.
void Tmiditextform::FormClose(TObject *)
{
    recmidi->setVisible(false);
    Recording->setVisible(false);
    Pauserecord->setCaption("Pause");
    Pauserecord->setEnabled(false);
    recmidi->setCaption("Recording");
}

void recordrow(int vol, int midinote, int midioct, int midinum, bool midion, int midichan)
{
    // Callers may report notes at any time; without the form, or while no take runs, they are
    // dropped.
    if (!miditextform || !miditextform->recording())
        return;
    if (midiplayer && chanHas(midiplayer->midiinchans, midichan))
        return;
    rectype row;
    row.vol = static_cast<uint8_t>(vol);
    row.midinote = static_cast<uint8_t>(midinote);
    row.midioct = static_cast<uint8_t>(midioct);
    row.midinum = static_cast<uint8_t>(midinum);
    row.midion = midion;
    row.midichan = static_cast<uint8_t>(midichan);
    miditextform->appendrow(row);
}

TakeTempo taketempo;

// Only the measured span is cleared. now_ runs on, since the tempo is worked out from differences.
void TakeTempo::start()
{
    timed_ = false;
    firstat_ = lastat_ = 0;
    firstpos_ = lastpos_ = 0;
}

void TakeTempo::advance(uint64_t us) { now_ += us; }

void TakeTempo::clockmessage(uint32_t ms)
{
    // A gap longer than a second is no clock a musician plays to (at 10 BPM a clock comes every
    // 250 ms): a pause the stamps saw, not a tempo.
    if (stamped_ && ms >= laststamp_ && ms - laststamp_ <= 1000)
        gap_ = uint64_t(ms - laststamp_) * 1000;
    stamped_ = true;
    laststamp_ = ms;
    // After a rejected gap the last accepted one is added again: with clocks 20 ms apart, the
    // message after a four second pause still adds 20000 microseconds.
    now_ += gap_;
}

// The first call fixes the start of the span, and each later one moves its end.
void TakeTempo::step(int64_t position)
{
    if (!timed_) {
        timed_ = true;
        firstat_ = now_;
        firstpos_ = position;
    }
    lastat_ = now_;
    lastpos_ = position;
}

uint32_t TakeTempo::microsperquarter(uint16_t division) const
{
    if (!timed_ || lastpos_ <= firstpos_ || lastat_ <= firstat_ || division == 0)
        return 0;
    const uint64_t ticks = uint64_t(lastpos_ - firstpos_);
    // Half the ticks are added to round to the nearest: 960 ticks in 1000000 microseconds at
    // division 480 give 500000. A result of 0 from this method means nothing could be measured.
    const uint64_t us = ((lastat_ - firstat_) * division + ticks / 2) / ticks;
    return static_cast<uint32_t>(std::min<uint64_t>(us, 0xFFFFFF));
}

uint32_t steptempo(uint64_t tickus, int ticksperstep, int stepticks, int division)
{
    const uint64_t per = uint64_t(std::max(1, ticksperstep));
    const uint64_t fvar = uint64_t(std::max(1, stepticks)), div = uint64_t(std::max(1, division));
    // Rounded up, so a partly filled step counts whole: 192 with step 25 gives 8 steps. At 5000
    // microseconds a tick and 12 ticks a step, that makes 480000. The lower bounds of 1 above
    // prevent division by zero and negative values wrapping.
    const uint64_t stepsperbeat = (div + fvar - 1) / fvar;
    return static_cast<uint32_t>(std::clamp<uint64_t>(tickus * per * stepsperbeat, 1, 0xFFFFFF));
}

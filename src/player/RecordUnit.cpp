#include "player/RecordUnit.h"

#include "player/PlayerUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"

Tmiditextform *miditextform = nullptr;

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
    mr1st = mr1c = mr1n = newrecnode();
}

bool Tmiditextform::recording() const
{
    return Pauserecord->Enabled() && Pauserecord->Caption() == "Pause";
}

void Tmiditextform::appendrow(const rectype &row)
{
    if (!mr1c)
        newList();
    *mr1c = row;
    mr1c->miditime = timercnt;
    mr1c->midii = static_cast<uint16_t>(posbar);
    mr1c->midij = static_cast<uint16_t>(posbeat);
    mr1c->midik = static_cast<uint16_t>(postick);
    mr1c->match = false;
    mr1n = newrecnode();
    mr1c->link = mr1n;
    mr1c = mr1n;
}

void Tmiditextform::StartresetClick(TObject *Sender)
{
    recmidi->setVisible(true);
    timercnt = 0;
    midiplayer->Timer1->setEnabled(false);
    if (p2active) {
        // PENDING(player2): Player 2's seq1732 cleared (Player 2 has no such field yet).
        if (!multit->Checked()) {
            zmidiplayer->divsn = zmidiplayer->sngdivsn;
            zmidiplayer->bpm = zmidiplayer->sngbpm;
            zmidiplayer->fvar = zmidiplayer->sngfvar;
        }
    } else if (!multit->Checked()) {
        midiplayer->divsn = midiplayer->sngdivsn;
        midiplayer->bpm = midiplayer->sngbpm;
        midiplayer->fvar = midiplayer->sngfvar;
    }
    Stoprecord->setEnabled(true);
    settemplates();
    newList();
    Startreset->setEnabled(false);
    Pauserecord->setEnabled(true);
    posbar = 1;
    posbeat = 1;
    postick = 0;
    timercnt = 1;
    if (multit->Checked()) {
        // The opened file starts again from its beginning, in step with the recording.
        midiplayer->StopClick(Sender);
        midiplayer->StopMouseUp(Sender, mbLeft, TShiftState{}, 0, 0);
        midiplayer->PlayfileClick(Sender);
    } else {
        midiplayer->playbool = false;
        numtracks = 0;
    }
    midiplayer->resumeClock();
}

void Tmiditextform::PauserecordClick(TObject *)
{
    if (Pauserecord->Caption() == "Pause") {
        Pauserecord->setCaption("Resume");
        recmidi->setCaption("Paused");
        midiplayer->Timer1->setEnabled(false);
    } else {
        Pauserecord->setCaption("Pause");
        recmidi->setCaption("Recording");
        midiplayer->resumeClock();
    }
}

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

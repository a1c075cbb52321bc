// Player 2's song-file buttons ("Open sng", "Save", "Save As") and the store key map of the
// buttons that hold the keyboard focus ("Store Undo", "StopSRT").
#include "player2/ZPlayerUnit.h"

#include "controls/HeldKeys.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <cstring>

namespace {
constexpr const char *FileHint = "Deactivated if Player1 is playing.";

// The store button a character selects: its index in storebut (1..16 top row, 18..33 bottom
// row), 0 for a character outside the map. The letters follow the keyboard rows.
int keyslot(char key)
{
    if (key >= '1' && key <= '9')
        return key - '0';
    if (key == '0')
        return 10;
    static const char letters[] = "qwertyuiopasdfghjklzxc";
    if (key == '\0')
        return 0;
    const char *at = std::strchr(letters, key);
    if (!at)
        return 0;
    const int i = static_cast<int>(at - letters);  // 0..21
    return i < 6 ? 11 + i : 18 + (i - 6);
}
}  // namespace

void Tzmidiplayer::buildFileButtons()
{
    // A row of its own under the store controls.
    setClientHeight(184);
    OpenButts = place(new TButton(this, "OpenButts"), "Open sng", 74, 156, 72, 22);
    savep = place(new TButton(this, "savep"), "Save", 152, 156, 60, 22);
    saveasp = place(new TButton(this, "saveasp"), "Save As", 218, 156, 68, 22);
    for (TButton *b : {OpenButts, savep, saveasp})
        b->setHint(FileHint);
    takestatus = place(new TLabel(this, "takestatus"), "", 294, 160, 292, 16);
    OpenButts->OnClick = [this](TObject *s) { OpenButtsClick(s); };
    savep->OnClick = [this](TObject *s) { savepClick(s); };
    saveasp->OnClick = [this](TObject *s) { saveaspClick(s); };
    for (TButton *b : {undostore, StopStoring}) {
        b->OnKeyPress = [this](TObject *s, char &k) { undoButKeyPress(s, k); };
        b->OnKeyUp = [this](TObject *s, uint16_t &k, TShiftState sh) { undoButKeyUp(s, k, sh); };
    }
}

bool Tzmidiplayer::filebuttonsfree() const
{
    // Player 1's loop is left alone: a save or open now would catch it half way.
    return p2active || (!storeplay && !playpause);
}

// Player 2 stops and addresses the song commands before the main window's command runs.
void Tzmidiplayer::filecommand(void (TForm1::*command)(TObject *), TObject *Sender, bool buttonsonly)
{
    if (!filebuttonsfree())
        return;
    stopstoreplayClick(this);
    if (buttonsonly)
        midiplayer->OpenButtsonly = true;
    Form1->openZplayer = true;
    (Form1->*command)(Sender);
    if (buttonsonly)
        midiplayer->OpenButtsonly = false;
}

void Tzmidiplayer::savepClick(TObject *Sender) { filecommand(&TForm1::Save1Click, Sender, false); }
void Tzmidiplayer::saveaspClick(TObject *Sender) { filecommand(&TForm1::SaveAs1Click, Sender, false); }
void Tzmidiplayer::OpenButtsClick(TObject *Sender) { filecommand(&TForm1::Open1Click, Sender, true); }

void Tzmidiplayer::undoButKeyPress(TObject *, char &Key)
{
    // A store key held a moment too long would stop the take it started and start another.
    if (keyPressRepeats())
        return;
    // Every key arms "Store Real Time" first, mapped or not.
    if (!LinearStore->Checked())
        LinearStore->setChecked(true);
    const int i = keyslot(Key);
    if (i == 0)
        return;
    TButton *b = storebut[i];
    if (b && b->OnClick)
        b->OnClick(b);
}

void Tzmidiplayer::undoButKeyUp(TObject *Sender, uint16_t &Key, TShiftState)
{
    if (Key == 27 || Key == 32 || Key == 35)
        StopStoringClick(Sender);
}

// The computer keyboard on Player 1: the key tables of the three modes ("Store to Button", "Play",
// "Select Channel"), fitting a played note to the Grid's chord, the Acc shift keys and the
// context help. The main window, the Grid, the Mix window and the keyboard view use the same
// tables and routines.
#include "player/PlayerUnit.h"

#include "chordlists/RelLinks.h"
#include "controls/HeldKeys.h"
#include "editors/GridModel.h"
#include "editors/pianorollUnit.h"
#include "keyboard/piangraph.h"
#include "mainwindow/Help.h"
#include "mainwindow/KeyModes.h"
#include "mainwindow/MainInputs.h"
#include "midi/PartNotes.h"
#include "midi/layout.h"
#include "player/PlayerOptions.h"
#include "player/RecordUnit.h"

#include <cstring>

namespace keymodes {
int storeButton(char key)
{
    if (key >= '1' && key <= '9')
        return key - '0';
    static const char *const row = "0qwerty";  // 10..16
    if (const char *p = std::strchr(row, key); p && key)
        return 10 + static_cast<int>(p - row);
    // The second row's buttons by caption; "22" and "30" have no key.
    static const char *const keys = "uopasdfgjklzxc";
    static const int buttons[] = {21, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36};
    if (const char *p = std::strchr(keys, key); p && key)
        return buttons[p - keys];
    return key == 'i' ? 0 : -1;
}

int playNote(char key)
{
    static const char *const keys = "awqsedfrtgyhujkiolp";
    static const int notes[] = {60, 61, 61, 62, 63, 64, 65, 66, 66, 67, 68, 69, 70, 71, 72, 73,
                                73, 74, 76};
    if (const char *p = std::strchr(keys, key); p && key)
        return notes[p - keys];
    return 0;
}

int selectChannel(char key)
{
    if (key >= '1' && key <= '9')
        return key - '0';
    static const char *const keys = "qwertyu";  // 10..16
    if (const char *p = std::strchr(keys, key); p && key)
        return 10 + static_cast<int>(p - keys);
    return 0;
}
}  // namespace keymodes

namespace {
bool recording()
{
    return miditextform && miditextform->Pauserecord->Enabled() &&
           miditextform->Pauserecord->Caption() == "Pause";
}

// Keys played from the computer keyboard are recorded unless the keyboard view's channel
// comes from MIDI input (that input records itself).
bool recordskeys(const Tmidiplayer &m)
{
    return recording() && !chanHas(m.midiinchans, PianoGraph->pianochan);
}

bool sendable(int note) { return note >= 0 && note <= 127; }
}  // namespace

// A key's release ends all of them, also a note an earlier key struck under another channel or
// octave while it was held.
ListNotes playerkeys::playkeynotes;

// The store keys name a button by its place (1..16 the first row, 21..36 the second row as its
// start captions read), not by the slot it stores into: with the banks switched the same key
// stores into the switched slot.
void Tmidiplayer::storekeyclick(int button)
{
    TButton *b = button >= 1 && button <= 16   ? storebuts[button]
                 : button >= 21 && button <= 36 ? bankstorebuts[button - 3]
                                                 : nullptr;
    if (!b)
        return;
    // What a left click does: the store, then the mouse-up that makes it the current button.
    b->Click();
    if (b->OnMouseUp)
        b->OnMouseUp(b, mbLeft, TShiftState{}, 0, 0);
}

int16_t Tmidiplayer::harmckeyb(int16_t note)
{
    nm = static_cast<int16_t>(grid::snap(note, pianoroll->orig, pianoroll->origall, pianoroll->origonly2));
    return nm;
}

void playerkeys::storekeypress(Tmidiplayer &m, char key)
{
    // A store key held a moment too long would stop the take it started and start another.
    if (keyPressRepeats())
        return;
    if (key == 'h') {
        HelpForm->prevform = 1;
        m.contxthelp(m.globhelpobj);
        return;
    }
    m.LinearStore->setChecked(true);
    const int b = keymodes::storeButton(key);
    if (b > 0)
        m.storekeyclick(b);
    else if (b == 0)
        rellink::gridInvertSelect();
}

void playerkeys::playkeypress(Tmidiplayer &m, char key, bool fitalways)
{
    // A held key strikes once: after another key's release ended its note, its repeats stay
    // silent, and a held octave or velocity key moves one step.
    if (keyPressRepeats())
        return;
    m.nm = 0;
    if (key >= '1' && key <= '9')
        m.ch = static_cast<int16_t>(key - '0');
    else if (const int n = keymodes::playNote(key))
        m.nm = static_cast<int16_t>(n);
    else if (key == 'c' && m.vo > 20)
        m.vo = static_cast<int16_t>(m.vo - 20);
    else if (key == 'v' && m.vo <= 107)
        m.vo = static_cast<int16_t>(m.vo + 20);
    else if (key == 'x' && m.oc <= 24)
        m.oc = static_cast<int16_t>(m.oc + 12);
    else if (key == 'z' && m.oc >= 0)
        m.oc = static_cast<int16_t>(m.oc - 12);
    m.mnote = 0;
    m.nm2 = m.nm;
    if (m.nm <= 0 || m.nm == m.lastnm)
        return;
    if (!fitalways)
        m.vplayed = true;
    if (fitalways || m.keyboardharmonize())
        m.harmckeyb(m.nm);
    m.lastnm = m.nm2;
    const int note = m.nm + m.oc;
    // A fitted note an octave offset pushes off the keyboard is not played at all.
    if (!sendable(note))
        return;
    if (recordskeys(m))
        recordrow(m.vo, m.mnote, 0, note, true, m.ch);
    playkeynotes.strike(note, m.vo, m.ch);
    m.sentnm = static_cast<int16_t>(note);
    m.ploptions.sentch = m.ch;
}

void playerkeys::playkeyrelease(Tmidiplayer &m)
{
    // A settings key pressed while a note key is held leaves nm at 0; the held note still ends.
    if (m.nm <= 0 && m.sentnm <= 0)
        return;
    m.vplayed = false;
    // The release ends and records the note that went out, on the channel it went out on,
    // even when the fitting, the octave or the channel moved it away from the key's note.
    const bool held = m.sentnm > 0;
    const int note = held ? m.sentnm : m.nm + m.oc;
    const int chan = held ? m.ploptions.sentch : m.ch;
    if (sendable(note) && recordskeys(m))
        recordrow(0, m.mnote, 0, note, false, chan);
    for (int n = 60; n <= 76; ++n)
        playkeynotes.release(n + m.oc, m.ch);
    if (held && (chan != m.ch || note < 60 + m.oc || note > 76 + m.oc))
        playkeynotes.release(note, chan);
    playkeynotes.endall();
    m.sentnm = 0;
    m.lastnm = 0;
}

void playerkeys::chankeypress(Tmidiplayer &m, char key)
{
    if (keyPressRepeats())
        return;
    m.chanset = 0;
    if (const int c = keymodes::selectChannel(key))
        m.chanset = chanset32{1} << c;
}

void playerkeys::chankeyrelease(Tmidiplayer &m)
{
    // A key without a channel means every channel.
    if (m.chanset == 0)
        m.chanset = ALLBUT10;
}

bool playerkeys::accshiftkeys(Tmidiplayer &m, int d, bool toend)
{
    const int32_t L = m.accLoopLength();
    // No Acc loop, nothing to move (and no length to wrap by).
    if (L < 1 || !m.mfsustst)
        return false;
    for (midifpointer n = m.mfsustst; n && n->link; n = n->link) {
        int32_t t = (static_cast<int32_t>(n->miditime) + d) % L;
        if (t < 0)
            t = toend ? L : L - 1;
        n->miditime = t;
    }
    if (m.revacc || m.Accex)
        for (int i = 0; i <= mainloop + 5; ++i)
            if (Tmidiplayer::stepflags::inRange(i))
                m.revaccnegar[i] = false;
    return true;
}

void Tmidiplayer::undoButKeyPress(TObject *, char &Key)
{
    if (Form1->S2->Checked())
        playerkeys::storekeypress(*this, Key);
    else if (Form1->S1->Checked())
        playerkeys::chankeypress(*this, Key);
    else if (Form1->P1->Checked())
        playerkeys::playkeypress(*this, Key, true);
}

void Tmidiplayer::undoButKeyUp(TObject *, uint16_t &Key, TShiftState)
{
    if (Form1->S2->Checked()) {
        if (Key == 27 || Key == 32 || Key == 35)
            StopStoringClick(nullptr);
        else if (Key == 38 || Key == 39)
            playerkeys::accshiftkeys(*this, 1, true);
        else if (Key == 37 || Key == 40)
            playerkeys::accshiftkeys(*this, -1, true);
        return;
    }
    if (Form1->S1->Checked()) {
        playerkeys::chankeyrelease(*this);
        return;
    }
    playerkeys::playkeyrelease(*this);
}

namespace {
void wirekeysunder(Tmidiplayer &m, TControl *parent)
{
    for (TControl *c : parent->Controls()) {
        const bool keyed = dynamic_cast<TButton *>(c) || dynamic_cast<TCheckBox *>(c) ||
                           dynamic_cast<TSpinEdit *>(c) || dynamic_cast<TSpeedButton *>(c) ||
                           dynamic_cast<TRadioButton *>(c);
        if (keyed && !c->OnKeyPress)
            c->OnKeyPress = [&m](TObject *s, char &k) { m.undoButKeyPress(s, k); };
        if (keyed && !c->OnKeyUp)
            c->OnKeyUp = [&m](TObject *s, uint16_t &k, TShiftState sh) { m.undoButKeyUp(s, k, sh); };
        wirekeysunder(m, c);
    }
}
}  // namespace

// The focused store, play, option or spin control hands its keys to the same two handlers as
// the window, so a key works whichever of them has the focus. A "Play" note whose key is held as
// the focus leaves the window would wait for a release that goes elsewhere: it ends there.
void playerkeys::wire(Tmidiplayer &m)
{
    wirekeysunder(m, &m);
    onKeyboardFocusLeaves([&m] {
        if (playkeynotes.empty())
            return;
        playkeyrelease(m);
        playkeynotes.endall();
    });
}

// Nothing else reads the window's key-down: presses and releases go through the two handlers above.
void Tmidiplayer::FormKeyDown(TObject *, uint16_t &, TShiftState) {}

void Tmidiplayer::contxthelp(TControl *c)
{
    // Only buttons and check boxes name their help topic by caption; any other control
    // searches again for the last text.
    const bool captioned = c && ((dynamic_cast<TButton *>(c) && !dynamic_cast<TBitBtn *>(c)) ||
                                 dynamic_cast<TCheckBox *>(c));
    std::string &txt = ploptions.txt;
    if (captioned)
        txt = "[" + c->Caption();
    if (txt == "[Mix...")
        txt = "[Mix";
    else if (txt == "[Syncop")
        txt = "Syncop";
    else if (txt == "[Open sng" || txt.empty())
        txt = "[Step Pause";
    showRestored(HelpForm);
    // The text goes into the find dialog only; the help's own text stays as it is.
    HelpForm->FindDialog1->FindText->setText(txt);
    HelpForm->FindDialog1->Show();
}

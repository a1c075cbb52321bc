// "Open Import": a MIDI text file into the imported list, and the player's song-file buttons.
#include "controls/Controls.h"
#include "generator/Unit2.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"
#include "songfile/MidiTextImport.h"

#include <fstream>
#include <iterator>

void Tmidiplayer::OpenfileClick(TObject *)
{
    // The old list goes whatever it held; nothing may still play from it, nor sound on.
    endnotes(filenotes);
    if (mainst == mf1st)
        mainst = mainc = nullptr;
    freelist(mf1st);
    posbar = 1;
    posbeat = 1;
    postick = 0;
    chanlabset = 0;
    tim = 11000;
    notelines = 0;
    mf1st = mf1c = mf1n = newlist();
    std::string path;
    if (!dialogs().OpenFile(Openmiditext, path))
        return;
    Openmiditextfile(path);
}

bool Tmidiplayer::Openmiditextfile(const std::string &path)
{
    const bool wasPlaying = storeplay;
    storeplay = false;
    Playfile->setCaption("Play");
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        if (in)
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const miditext::ImportResult r = miditext::importText(text);
    if (r.read) {
        // The file the export's "Multitrack with opened txt (Player1)" copies its tracks from.
        Openmiditext.fileName = path;
        Stop->setEnabled(false);
        Playfile->setEnabled(true);
        if (r.numtracks >= 0 && miditextform)
            miditextform->numtracks = r.numtracks;
        divsn = r.divsn;
        if (miditextform && miditextform->multit)
            miditextform->multit->setEnabled(r.multitrack);
        // A file's program 0 is not applied: the channel keeps the instrument it had.
        for (int ch = 1; ch <= 16; ++ch)
            if (r.programs[ch - 1] > 0 && Instrumentform)
                Instrumentform->arin[ch] = r.programs[ch - 1];
        bpm = r.bpm;
        fvar = 24;
        fvardiv2 = 12;
        endnotes(filenotes);
        freelist(mf1st);
        mf1st = newlist();
        for (const miditext::ImportNote &n : r.notes) {
            midiftype v;
            v.miditime = n.miditime;
            v.midion = n.midion;
            v.midichan = n.midichan;
            v.midinote = n.midinote;
            v.midinum = n.midinum;
            v.vol = n.vol;
            appendnode(mf1st, v);
        }
        mf1c = mf1st;
        mf1n = lastnode(mf1st);
        chanlabset = r.chanlabset;
        notelines = r.notelines;
        if (!r.notes.empty())
            tim = r.notes.back().miditime;
        chanLabText = miditext::channelLabel(chanlabset);
        chanLab->setCaption(chanLabText);
    }
    storeplay = wasPlaying;
    return r.read;
}

void Tmidiplayer::buildSongButtons()
{
    // A row of its own under the edit strip.
    const int y = 564;
    openp = place(new TButton(this, "openp"), "Open", 8, y, 60, 22);
    savep = place(new TButton(this, "savep"), "Save", 74, y, 60, 22);
    saveasp = place(new TButton(this, "saveasp"), "Save As", 140, y, 70, 22);
    openp->OnClick = [this](TObject *s) { openpClick(s); };
    openp->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState, int, int) {
        if (b == mbRight)
            OpenButtsClick(s);
    };
    savep->OnClick = [this](TObject *s) { savepClick(s); };
    saveasp->OnClick = [this](TObject *s) { saveaspClick(s); };
}

void Tmidiplayer::openpClick(TObject *Sender)
{
    if (buttnon >= 0 && buttnon <= 80)
        linkms[buttnon] = true;
    // All notes off: Stop's own reset when a loop plays, so the port is reset once.
    if (storeplay || playpause)
        stopstoreplayClick(Sender);
    else
        resetoutput();
    OpenButtsonly = false;
    Form1->openZplayer = false;
    if (!Form1->opensong(Sender))
        return;  // a refused file changes nothing more
    // The generator shows page 1 of the opened song with its chord names.
    if (Generate) {
        Generate->pageUpD->setPosition(1);
        Generate->engine.labelsfrompage();
        Generate->initlabels();
    }
    if (Form1->page)
        Form1->page->setValue(1);
}

void Tmidiplayer::OpenButtsClick(TObject *Sender)
{
    if (storeplay || playpause)
        stopstoreplayClick(Sender);
    Form1->openZplayer = false;
    OpenButtsonly = true;
    Form1->Open1Click(Sender);
    OpenButtsonly = false;
}

void Tmidiplayer::savepClick(TObject *Sender)
{
    Form1->openZplayer = false;
    Form1->Save1Click(Sender);
}

void Tmidiplayer::saveaspClick(TObject *Sender)
{
    Form1->openZplayer = false;
    Form1->SaveAs1Click(Sender);
}

// The File menu: song files opened into and saved from either player, and Exit.
#include "arps/Arp.h"
#include "generator/Unit2.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "player2/ZPlayerUnit.h"
#include "shared/NoteList.h"
#include "songfile/SavingUnit.h"
#include "songfile/SongFile.h"
#include "songfile/SongNodes.h"
#include "songfile/SongSave.h"
#include "songfile/SongSlots.h"

#include <fstream>
#include <iterator>

using songfile::SongFile;
using songslots::Player;

namespace {

int spin(const TSpinEdit *s)
{
    return s ? s->Value() : 0;
}

bool ticked(const TCheckBox *c)
{
    return c && c->Checked();
}

songfile::ArpBlock blockOf(const TArpBase *a, const std::array<bool, 4> &altsorts, int64_t swshift)
{
    songfile::ArpBlock b;
    if (!a)
        return b;
    b.head = {spin(a->arpspin), a->sortUpDown ? a->sortUpDown->Position() : 0, spin(a->sftspin),
              altsorts[0], altsorts[1], altsorts[2], altsorts[3], ticked(a->Octave),
              ticked(a->cycleback), ticked(a->Cycleonce), ticked(a->Cycleonce)};
    for (int i = 1; i <= 30; ++i)
        b.rests[i - 1] = ticked(a->rests[i]);
    b.cktag = a->cktag;
    b.swshift = swshift;
    b.cycnum = spin(a->cycnum);
    return b;
}

// Clears what an Open sets for its duration, whichever way it ends.
struct OpenScope {
    ~OpenScope()
    {
        songslots::setLoopnumarp(-1);
        if (midiplayer)
            midiplayer->OpenButtsonly = false;
        if (Form1)
            Form1->openedorpasted = false;
    }
};

TForm *addressed(bool player2)
{
    return player2 ? static_cast<TForm *>(zmidiplayer) : static_cast<TForm *>(midiplayer);
}

}  // namespace

void TForm1::buildFileMenu()
{
    OpenSongDialog.defaultExt = "sng";
    OpenSongDialog.filter = "Quorvanta File (*.sng)|*.sng";
    SaveSongDialog.defaultExt = "sng";
    SaveSongDialog.filter = "Song File (*.sng)|*.sng";

    // File comes first on the menu bar: new and song file commands, the converter, then Exit.
    File1 = new TMenuItem();
    File1->setName("File1");
    File1->setCaption("File");
    MainMenu1->Items()->Insert(0, File1);
    auto add = [this](const char *name, const char *caption, TNotifyEvent onClick) {
        auto *it = new TMenuItem(File1, name);
        it->setCaption(caption);
        it->OnClick = std::move(onClick);
        return it;
    };
    New1 = add("New1", "&New", [this](TObject *s) { New1Click(s); });
    Open1 = add("Open1", "&Open ", [this](TObject *s) { Open1Click(s); });
    Save1 = add("Save1", "&Save ", [this](TObject *s) { Save1Click(s); });
    SaveAs1 = add("SaveAs1", "Save &As ", [this](TObject *s) { SaveAs1Click(s); });
    OpenScorvex1 = add("OpenScorvex1", "Open Scorvex", [this](TObject *s) { OpenScorvex1Click(s); });
    Exit1 = add("Exit1", "E&xit", [this](TObject *s) { Exit1Click(s); });

    ComputerKeyboard1 = new TMenuItem(Display1, "ComputerKeyboard1");
    ComputerKeyboard1->setCaption("Computer Keyboard");
    P1 = ComputerKeyboard1->AddNew("Play");
    S1 = ComputerKeyboard1->AddNew("Select Channel", [this](TObject *s) { S1Click(s); });
    S2 = ComputerKeyboard1->AddNew("Store to Button", [this](TObject *s) { S2Click(s); });
    for (TMenuItem *it : {P1, S1, S2}) {
        it->setRadioItem(true);
        it->setGroupIndex(7);
    }
    P1->OnClick = [this](TObject *) { P1->setChecked(true); };
    S2->setChecked(true);
}

std::string TForm1::songPath() const
{
    TForm *f = addressed(openZplayer);
    return f ? f->Caption() : std::string();
}

bool TForm1::Savechords(const std::string &path)
{
    getscreen();
    chordpages[curpagenum] = curpage;

    SongFile song;
    song.letters = Letters1 && Letters1->Checked();
    song.sharps = Sharps1 && Sharps1->Checked();
    song.fileroot = fileroot;
    for (int p = 1; p <= 4; ++p)
        for (int i = 1; i <= 16; ++i) {
            song.chords[p - 1][i - 1] = chordpages[p].chords[i];
            song.names[p - 1][i - 1] = chordpages[p].chnms[i];
            for (int g = 1; g <= 12; ++g)
                for (int m = 1; m <= 6; ++m)
                    song.marks[p - 1][i - 1][(g - 1) * 6 + (m - 1)] = chordpages[p].voicemrkd[i][g][m];
        }

    // Programs set in the instrument window are saved with the song; 0 is a program too.
    for (int ch = 1; ch <= 16; ++ch) {
        if (Instrumentform->ar[ch] >= 0)
            Instrumentform->arin[ch] = Instrumentform->ar[ch];
        song.arin[ch - 1] = Instrumentform->arin[ch];
    }

    const Player pl = openZplayer ? songslots::P2 : songslots::P1;
    for (int slot : songslots::slotOrder()) {
        const uint16_t len = songslots::length(pl, slot);
        if (!songslots::stored(pl, slot) || len == 0)
            continue;
        song.sections.push_back(
            songfile::sectionFromList(slot - 1, len, songslots::head(pl, slot), songslots::cursor(pl, slot)));
    }

    const Tmidiplayer &m = *midiplayer;
    const TArpForm *a1 = ArpForm;
    song.settings = {m.sngfvar, m.sngdivsn, m.sngbpm,
                     a1 ? a1->swtmp : 0, a1 ? a1->swrstsv : 0, a1 ? a1->swtm : 0, a1 ? a1->swdtm : 0,
                     spin(m.timeintspin),
                     a1 && ticked(a1->cycleback), a1 && ticked(a1->Cycleonce), a1 ? spin(a1->rst2Spin) : 0};
    songslots::ArpFileFields &af = songslots::arpFields();
    song.arp1cktag = a1 ? a1->cktag : 0;
    song.arp1swshift = a1 ? spin(a1->swshift) : 0;
    song.arp1cycnum = a1 ? spin(a1->cycnum) : 0;
    song.arp1swnum = af.swnum;
    song.arp2 = blockOf(ArpF3, af.altsort, af.swshift2);
    song.arp3 = blockOf(ArpF2, af.altsort3, af.swshift3);

    std::string error;
    if (!songfile::saveReplacing(path, songfile::write(song), error)) {
        MessageDlg(error, mtError, mbOK);
        return false;
    }
    return true;
}

bool TForm1::readsong(const std::string &path, SongFile &song)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            MessageDlg("Cannot open " + path + ".", mtError, mbOK);
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() > songfile::kMaxFile)
            bytes.resize(songfile::kMaxFile + 1);
    }
    songfile::ParseResult r = songfile::parse(bytes);
    if (!r.ok) {
        MessageDlg(r.message, mtError, mbOK);
        return false;
    }
    song = std::move(r.song);
    return true;
}

bool TForm1::Loadchords(const std::string &path)
{
    SongFile song;
    if (!readsong(path, song))
        return false;
    applysong(song);
    return true;
}

void TForm1::applysong(const SongFile &song)
{
    const bool obo = midiplayer->OpenButtsonly;
    const Player pl = openZplayer ? songslots::P2 : songslots::P1;

    songslots::resetFlags(pl);
    songslots::setLoopnumarp(-1);
    fileroot = song.fileroot;
    if (!obo) {
        for (int p = 1; p <= 4; ++p)
            for (int i = 1; i <= 16; ++i) {
                chordpages[p].chords[i] = song.chords[p - 1][i - 1];
                chordpages[p].chnms[i] = song.names[p - 1][i - 1];
                for (int g = 1; g <= 12; ++g)
                    for (int m = 1; m <= 6; ++m)
                        chordpages[p].voicemrkd[i][g][m] = song.marks[p - 1][i - 1][(g - 1) * 6 + (m - 1)];
            }
        // The file's names are the inputs' names: a page visit keeps them as a visit keeps a
        // name given here.
        for (int p = 1; p <= 4; ++p)
            for (int i = 1; i <= 16; ++i)
                stampName(nameStamps[p][i], chordpages[p].chords[i], chordpages[p].chnms[i]);
        curpage = chordpages[1];
        setscreen();
    }
    Mode->setItemIndex(0);
    Clearoptions();
    if (!obo)
        setscreen();
    for (int i = 1; i <= 7; ++i)
        if (midiplayer->clabs[i])
            midiplayer->clabs[i]->setVisible(false);

    // Each section goes the way a finished recording goes: a length of 0 leaves the slot the
    // recording counter.
    for (const songfile::SongSection &s : song.sections) {
        songslots::beginSection(pl, s.id, s.length);
        songslots::storeTake(pl, songfile::recordingList(songfile::takeEvents(s, pl == songslots::P1, song.current)));
    }

    if (song.hasTrailer) {
        // The song step, division and beats per bar go back to their defaults; the file's own
        // values, the interval and the arpeggiator values are kept in the file only.
        if (pl == songslots::P1) {
            midiplayer->sngfvar = 25;
            midiplayer->sngdivsn = 192;
            midiplayer->sngbpm = 4;
        } else {
            zmidiplayer->sngfvar = 25;
            zmidiplayer->sngdivsn = 192;
            zmidiplayer->sngbpm = 4;
        }
        for (int ch = 1; ch <= 16; ++ch) {
            const int32_t v = song.arin[ch - 1];
            if (v >= 0 && v <= 127)
                Instrumentform->arin[ch] = static_cast<int16_t>(v);
        }
    }
    songslots::setLoopnumarp(-1);
}

void TForm1::Open1Click(TObject *Sender)
{
    opensong(Sender);
}

bool TForm1::opensong(TObject *)
{
    OpenScope scope;
    for (int i = 1; i <= 64; ++i)
        midiplayer->linkms[i] = true;
    openedorpasted = true;
    // A stored loop playing or paused while its slot is replaced would merge the file into it:
    // the player that plays stops first, as the players' own Open buttons do.
    if (storeplay || playpause) {
        if (p2active)
            zmidiplayer->stopstoreplayClick(nullptr);
        else
            midiplayer->stopstoreplayClick(nullptr);
    }
    OpenSongDialog.fileName.clear();
    std::string path;
    if (dialogs().OpenFile(OpenSongDialog, path)) {
        // The whole file is read before anything changes, so a damaged one ends the command
        // with nothing on screen changed.
        SongFile song;
        if (!readsong(path, song))
            return false;
        // The page on screen goes back into its own slot before page 1 is shown, and the
        // file's texts go into the boxes without the boxes renaming them.
        page->setValue(1);
        curpagenum = 1;
        openedorpasted = true;
        INPFILE = path;
        userlib = path.find(".lib") != std::string::npos;
        if (Generate)
            Generate->setCaption(path);
        applysong(song);
        curpagenum = 1;
        curpage = chordpages[1];
        if (openZplayer) {
            zmidiplayer->setCaption(path);
        } else {
            midiplayer->setCaption(path);
            showRestored(midiplayer);
            midiplayer->dotimer = true;
        }
        // Arp1's note labels show the picture of its order mode; nothing else of the
        // arpeggiators comes back from the file.
        ArpForm->sortnone();
    }
    locid->setCaption(Edit[17]->Text());
    return true;
}

void TForm1::Save1Click(TObject *)
{
    showRestored(SavingForm);
    const std::string current = songPath();
    if (!current.empty()) {
        if (!Savechords(current))
            return;
    } else {
        std::string path;
        if (dialogs().SaveFile(SaveSongDialog, path)) {
            if (Generate)
                Generate->setCaption(path);
            if (!Savechords(path))
                return;
            SavingForm->Hide();
        }
    }
    SavingForm->Close();
}

void TForm1::SaveAs1Click(TObject *)
{
    std::string path;
    if (!dialogs().SaveFile(SaveSongDialog, path))
        return;
    showRestored(SavingForm);
    if (!Savechords(path))
        return;
    if (openZplayer) {
        zmidiplayer->setCaption(path);
    } else {
        if (Generate)
            Generate->setCaption(path);
        midiplayer->setCaption(path);
    }
    SavingForm->Hide();
}

void TForm1::Exit1Click(TObject *)
{
    arp1run = arp2run = arp3run = false;
    midiplayer->Timer1->setEnabled(false);
    Close();
}

void TForm1::S1Click(TObject *)
{
    S1->setChecked(true);
}

void TForm1::S2Click(TObject *)
{
    S2->setChecked(true);
}

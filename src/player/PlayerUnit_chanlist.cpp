// "List/Transpose" names the chord that the selected channels play in the section window: the
// first list window that shows it gives its row's name and number to the replace selector.
#include "player/ChanMerge.h"

#include "chordlists/Extensions.h"
#include "chordlists/VarUnit.h"
#include "generator/KeyPick.h"
#include "generator/KeyPickModel.h"
#include "generator/Unit2.h"
#include "mainwindow/MainInputs.h"
#include "player/PlayerReplace.h"
#include "player/PlayerUnit.h"

#include <string>

namespace playerchans {
namespace {
std::string trimright(std::string s)
{
    // A name made only of blanks ends up empty, which some callers show as "Not Named".
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

bool usable(const TForm *f) { return f && f->Showing() && f->WindowState() != wsMinimized; }

// The name of the input scale, characters 21..30 of the chosen scale: the generator's in key or
// category mode, else the main window's while it names a scale (not the chromatic set).
std::string scalename()
{
    TComboBox *box = Generate->engine.keysbool || Generate->engine.catabool ? Generate->ComboBox1
                           : inscale != 8190                                     ? Form1->keyfield
                                                                                 : nullptr;
    if (!box)
        return "";
    const std::string item = box->Items()[box->ItemIndex()];
    // substr throws when it starts beyond the end, so a short item gives an empty name instead.
    return item.size() > 20 ? item.substr(20, 10) : "";
}

// Writes the selector without its change handler acting on it.
struct Answer {
    Tmidiplayer &m;
    void set(const std::string &label, int row)
    {
        TReplaceGroup &g = *m.replacegroup;
        // chglb ends up true whatever it was before, so this must not be called from code that
        // relies on it staying false.
        m.chglb = false;
        g.Label22->setCaption(label);
        g.TransSpin->setValue(row);
        m.chglb = true;
    }
    void label(const std::string &label) { m.replacegroup->Label22->setCaption(label); }
    void spin(int row)
    {
        m.chglb = false;
        m.replacegroup->TransSpin->setValue(row);
        m.chglb = true;
    }
};

// The Extensions or Variance list: its rows are library pairs, or rows of the generated list.
void relwindow(Answer &a, const TRelForm &f, pcset S, bool largefirst)
{
    // The loop does not stop at a match: with several equal sets the last row is the one left in
    // the selector. Rows outside the tables are skipped before they are used as an index.
    const RelList &w = f.rl;
    bool found = false;
    for (int j = 1; j <= w.extsubnums && j <= 160; ++j) {
        const RelPair p = w.modindx[j];
        pcset t = 0;
        std::string name;
        if (w.modvarused) {
            if (p.row < 1 || p.row > 127 || p.trans < 1 || p.trans > 12)
                continue;
            t = chordlib[p.row].majorset[p.trans];
            name = trimright(chordlib[p.row].majorid);
        } else {
            if (p.row < 1 || p.row > 200)
                continue;
            t = genlist[p.row].rowset;
            name = trimright(genlist[p.row].rowname);
        }
        if (t != S)
            continue;
        a.set(name.empty() ? "Not Named" : name, j);
        found = true;
    }
    if (found)
        return;
    // Without a match the selector goes to row 1 when large chords come first, else to one past
    // the last row; transpused leaves the number alone.
    a.label("List");
    if (!a.m.replacegroup->transpused)
        a.spin(largefirst ? 1 : w.extsubnums + 1);
}
}  // namespace

void chanmoveforlist(Tmidiplayer &m)
{
    if (!storeplay || !m.listspin->Checked())
        return;
    const int s1 = m.playchanspin->Value();
    int32_t from = 0, to = 0;
    m.sectionwindow(from, to);
    pcset S = 0;
    for (midifpointer n = mainst; n && n->link; n = n->link) {
        if (!n->midion || n->miditime < from || n->miditime > to || !chanHas(m.chanset, n->midichan))
            continue;
        if (s1 == 0 && n->midichan == 10)
            continue;
        // Pitch classes take bits 1 to 12, counted from D: note 62 gives bit 1, note 60 gives bit
        // 11. Adding 12 keeps notes 0 and 1 from a negative remainder. All twelve together make
        // 8190, the value scalename() tests for.
        S = static_cast<pcset>(S | (1u << (((n->midinum - 2) % 12 + 12) % 12 + 1)));
    }
    // At -1 the selector is left as it is.
    if (m.atloopSpin->Value() == -1)
        return;
    Answer a{m};
    const bool largefirst = Form1->LargeChordsFirst1 && Form1->LargeChordsFirst1->Checked();
    // The windows are tried in a fixed order and the first usable one ends the search, even if it
    // has no matching row.
    if (usable(KeyPickForm)) {
        bool found = false;
        // keysar counts from 1 while i starts at 0, hence i + 1 for both the entry and the row
        // shown.
        for (int i = 0; i <= KeyPickForm->numscales && i + 1 <= keypick::MAXROWS; ++i) {
            const keypick::Entry e = KeyPickForm->keysar[i + 1];
            if (e.row < 1 || e.row > 127 || keypick::entrySet(e) != S)
                continue;
            a.set(trimright(chordlib[e.row].majorid), i + 1);
            found = true;
        }
        // With a single channel chosen, a miss leaves the former label standing.
        if (!found && s1 == 0)
            a.label("List");
        return;
    }
    if (usable(extsubchords)) {
        relwindow(a, *extsubchords, S, largefirst);
        return;
    }
    if (usable(Varianceform)) {
        // The Variance window can also be in large-first order by its own lcfed, whatever the menu
        // says.
        relwindow(a, *Varianceform, S, largefirst || Varianceform->rl.lcfed);
        return;
    }
    if (usable(Generate)) {
        bool found = false;
        for (int j = 1; j <= genlistnum && j <= 200; ++j) {
            if (genlist[j].rowset != S)
                continue;
            const std::string name = trimright(genlist[j].rowname);
            a.set(name.empty() ? "Not Named" : name, j);
            found = true;
        }
        if (found)
            return;
        a.label("List");
        if (m.replacegroup->transpused)
            return;
        // A set equal to the input scale is no list row, so it gets the scale's name and row 0.
        if (S == inscale) {
            a.label(scalename());
            a.spin(0);
        } else {
            a.spin(largefirst ? 1 : genlistnum + 1);
        }
        return;
    }
    // With no usable list window, the first chord of the current page is shown without comparing
    // its notes.
    if (inputnum > 1)
        a.set(curpage.chnms[1], 1);
}

}  // namespace playerchans

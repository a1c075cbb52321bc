// Player 1's second channel spin and the channel commands of the "Select / Mute / Move Channel"
// group ("Move", "Delete Chn", "Ch/Range Only"), the "Kp" buttons beside the channel merges,
// and the store menu's "Append With Copied" and "Replace All With Copied".
#include "player/ChanMerge.h"

#include "editors/Session.h"
#include "editors/pianorollUnit.h"
#include "editors/voiceinfoUnit.h"
#include "keyboard/piangraph.h"
#include "midi/layout.h"
#include "player/ListEdits.h"
#include "player/PlayerLinkControls.h"
#include "player/PlayerUnit.h"
#include "player/RecordUnit.h"
#include "shared/NoteList.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace playerchans {
namespace {
void outputreset() { midiplayer->resetoutput(); }

// The list's open end: the empty end node, or a new one after a closing node that carries values.
midifpointer openend(midifpointer head)
{
    midifpointer e = lastnode(head);
    if (!isemptynode(*e)) {
        e->link = newnode();
        e = e->link;
    }
    return e;
}

// Fills the open end with the values and opens a fresh end after it.
void fillend(midifpointer &end, const midiftype &v)
{
    midifpointer next = newnode();
    edits::copyfields(*end, v, edits::Fields::Full);
    end->link = next;
    end = next;
}

// The Grid reads the slot's list again.
void slotchanged(Tmidiplayer &m)
{
    pianoroll->linkm = true;
    if (m.buttnon >= 0 && m.buttnon <= 80)
        m.linkms[m.buttnon] = true;
}

// The channel set of the list the keyboard view's radios choose.
chanset32 listchans(const Tmidiplayer &m)
{
    if (PianoGraph->setmain->Checked())
        return m.chanset;
    return PianoGraph->setacc->Checked() ? m.chans2used : m.chanset3;
}
}  // namespace

void sendbutClick(Tmidiplayer &m)
{
    slotchanged(m);
    const int target = m.targetchan->Value();
    midifpointer head = m.targetlist();
    const chanset32 sel = m.chanset;
    if (storeplay || m.repeatbool) {
        m.Cop2chan();
        outputreset();
        int32_t from = 0, to = 0;
        m.sectionwindow(from, to);
        for (midifpointer n = head; n && n->link; n = n->link)
            if (chanHas(sel, n->midichan) && n->miditime >= from && n->miditime <= to && (!selfilter || n->proll))
                n->midichan = static_cast<uint8_t>(target);
    }
    if (playpause) {
        m.Cop2chan();
        const int32_t t0 = m.mtimercnt;
        for (midifpointer n = head; n && n->link; n = n->link)
            if (n->midion && chanHas(sel, n->midichan) && n->miditime > t0 - 2 && n->miditime <= t0 + 1)
                n->midichan = static_cast<uint8_t>(target);
    }
    // The target channel sounds in the Mix row of its list.
    const mix::RowId row = PianoGraph->setmain->Checked() ? mix::mainrow
                           : PianoGraph->setacc->Checked() ? mix::accrow
                                                            : mix::acc2row;
    voiceinfo->m.row(row).colour[target] = mix::Colour::yellow;
    chanset32 &set = row == mix::mainrow ? voiceinfo->mixchns : row == mix::accrow ? voiceinfo->mixchns2 : voiceinfo->mixchns3;
    set |= chanset32{1} << target;
    if (row == mix::acc2row)
        m.chanset3 |= chanset32{1} << target;
    voiceinfo->paintlater();
}

void delClick(Tmidiplayer &m)
{
    m.Cop2chan();
    const chanset32 set = listchans(m);
    int32_t from = 0, to = 0;
    m.sectionwindow(from, to);
    listedited();
    auto parks = [&](midifpointer n) {
        return chanHas(set, n->midichan) && n->miditime >= from && n->miditime <= to && (!selfilter || n->proll);
    };
    // A note-off whose note-on stays keeps its place: parked alone it would leave that note
    // without an end, sounding on whenever a filter or mute holds back its next strike. A note
    // pairs with the next note-off of its key, or, past the loop end, with the key's first one.
    std::set<midifpointer> keep;
    {
        using Key = std::pair<int, int>;
        std::map<Key, midifpointer> open, laston;
        std::vector<std::pair<Key, midifpointer>> wrapped;
        auto pair = [&](midifpointer on, midifpointer off) {
            if (!parks(on) && parks(off))
                keep.insert(off);
        };
        for (midifpointer n = m.targetlist(); n && n->link; n = n->link) {
            if (n->miditime > mainloop)
                continue;
            const Key k{n->midichan, n->midinum};
            if (n->midion) {
                open[k] = laston[k] = n;
            } else if (auto it = open.find(k); it != open.end()) {
                pair(it->second, n);
                open.erase(it);
            } else {
                wrapped.emplace_back(k, n);
            }
        }
        for (const auto &[k, off] : wrapped)
            if (auto it = laston.find(k); it != laston.end() && it->second->miditime > off->miditime)
                pair(it->second, off);
    }
    for (midifpointer n = m.targetlist(); n && n->link; n = n->link) {
        if (!parks(n) || keep.count(n))
            continue;
        // Parked beyond the loop with its time kept, so nothing is freed under the players.
        n->midii = n->miditime;
        n->chaned = true;
        n->miditime = mainloop + 5000;
        n->match = false;
    }
    if (m.atloopSpin->Value() == 0) {
        if (PianoGraph->setmain->Checked())
            m.chansused &= ~m.chanset;
        m.allchn = true;
        m.chanset = ALLBUT10;
        m.playchanspin->setValue(0);
    }
    outputreset();
}

void mutechan2MouseUp(Tmidiplayer &m, TMouseButton Button)
{
    PlayerLinkControls &l = playerlinks(m);
    if (Button == mbLeft) {
        m.accumset = 0;
        if (SessionForm && SessionForm->Solo)
            SessionForm->Solo->setChecked(m.mutechan2->Checked());
        const int s1 = m.playchanspin->Value();
        if (s1 == 0 || !m.mutechan2->Checked())
            return;
        if (storeplay || playpause)
            m.finishoffs();
        if (voiceinfo->Showing()) {
            if (s1 == 10)
                m.chanset = chanset32{1} << 10;
            else if (!rangemode(m))
                m.chanset = chanrange(l.cspin2, l.cspin2, true) | chanrange(l.cspin1, l.cspin1, true);
            else
                m.chanset = chanrange(s1, l.chanspin2->Value(), false);
            mix::Row &row = voiceinfo->m.row(mix::mainrow);
            voiceinfo->mixchns = 0;
            for (int c = 1; c <= 16; ++c) {
                if (chanHas(m.chanset, c)) {
                    row.colour[c] = mix::Colour::yellow;
                } else if (chanHas(m.chansused, c)) {
                    row.colour[c] = mix::Colour::blue;
                    m.chansused &= ~(chanset32{1} << c);
                }
            }
            voiceinfo->mixchns = m.chanset;
            voiceinfo->mutev->setChecked(true);
            voiceinfo->paintlater();
        }
        for (midifpointer n = mainst; n && n->link; n = n->link) {
            if (!n->midion || chanHas(m.chanset, n->midichan) || !m.mainnotes.holds(n->midinum, n->midichan))
                continue;
            m.mainnotes.release(n->midinum, n->midichan);
            recordrow(0, n->midinote, n->midioct, n->midinum, false, n->midichan);
        }
    } else if (Button == mbRight) {
        TCheckBox *solo = pianoroll->mutesel;
        solo->setChecked(!solo->Checked());
        m.mutechan2->setCaption(solo->Checked() ? "Ch/RANGE Only" : "Ch/Range Only");
        if (PianoGraph->setmain->Checked() && m.playchanspin->Value() > 0) {
            m.SelectFiltered->setChecked(true);
            for (midifpointer n = mainst; n && n->link; n = n->link)
                n->proll = chanHas(m.chanset, n->midichan);
        }
    }
}

void kpClick(Tmidiplayer &m, bool up)
{
    // Without a merge there is no fresh snapshot: appending an older one would bring back notes
    // of another edit, maybe of another list.
    if (!storeplay)
        return;
    DTmClick(m, up);
    slotchanged(m);
    const chanset32 set = listchans(m);
    int32_t from = 0, to = 0;
    m.sectionwindow(from, to);
    midifpointer end = openend(m.targetlist());
    // The snapshot's nodes as they are now: the new ones are appended after them.
    std::vector<midifpointer> keep;
    for (midifpointer n = m.mfcop2st; n && n->link; n = n->link)
        if (chanHas(set, n->midichan) && (m.accsel || (n->miditime >= from && n->miditime <= to)))
            keep.push_back(n);
    for (midifpointer n : keep) {
        midiftype v = *n;
        v.mmf1coff = nullptr;
        fillend(end, v);
    }
}

void AppendCopiedClick(Tmidiplayer &m)
{
    if (!storeplay && !playpause)
        return;
    // A loop that would grow past the longest length keeps its notes where they are.
    if (!edits::lengthok(int64_t(mainloop) + m.coploopnum))
        return;
    outputreset();
    m.Cop2chan();
    m.Undo1->setEnabled(true);
    const int32_t loop = mainloop;
    listedited();
    for (midifpointer n = mainst; n && n->link; n = n->link)
        if (n->miditime > loop)
            n->miditime = loop + 6000;
    midifpointer end = openend(mainst);
    std::vector<midiftype> copied;
    for (midifpointer n = m.mfcopst; n && n->link; n = n->link)
        copied.push_back(*n);
    for (midiftype v : copied) {
        v.miditime += loop;
        v.mmf1coff = nullptr;
        fillend(end, v);
    }
    edits::resolveofflinks(mainst);
    m.setloop(int64_t(loop) + m.coploopnum);
    m.numinloop = static_cast<uint16_t>(mainloop / std::max(1, m.samSpin->Value()) + 1);
    const int b = m.buttnon;
    if (b >= 1 && b <= 16)
        m.playstored1Click(m.playbuts[b]);
    else if (b >= 18 && b <= 40)
        m.playstored1732Click(m.lasTsButton);
    else if (b >= 41 && b <= 57)
        m.playstored41(m.lasTsButton);
    else if (b >= 58)
        m.playstored61(m.lasTsButton);
}

void ReplaceAllWithCopied1Click(Tmidiplayer &m)
{
    if (m.coploopnum <= 0 || (!storeplay && !playpause))
        return;
    m.Cop2chan();
    storeplay = false;
    outputreset();
    m.Undo1->setEnabled(true);
    midifpointer d = mainst;
    midifpointer s = m.mfcopst;
    for (; s && s->link && d && d->link; s = s->link, d = d->link) {
        if (d->midion)
            m.mainnotes.release(d->midinum, d->midichan);
        midiftype v = *s;
        v.mmf1coff = nullptr;
        edits::copyfields(*d, v, edits::Fields::Full);
    }
    if (s && s->link) {
        // The copy is longer: the rest goes after the last overwritten node.
        midifpointer end = d;
        for (; s && s->link; s = s->link) {
            midiftype v = *s;
            v.mmf1coff = nullptr;
            fillend(end, v);
        }
    } else if (d && d->link) {
        // Shorter: the list ends after the last overwritten node; the nodes after it go, and
        // whatever pointed at them forgets them.
        midifpointer cut = d->link;
        std::vector<midifpointer> freed;
        for (midifpointer n = cut; n; n = n->link)
            freed.push_back(n);
        *d = midiftype{};
        d->link = nullptr;
        Tmidiplayer::forgetfreed(freed);
        freelist(cut);
    }
    edits::resolveofflinks(mainst);
    m.setloop(m.coploopnum);
    m.numinloop = static_cast<uint16_t>(mainloop / std::max(1, m.samSpin->Value()) + 1);
    storeplay = true;
}

}  // namespace playerchans

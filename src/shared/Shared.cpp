/*
 * Defines the globals shared across the program and sets them back to their start values on
 * request. Each start value stands twice, in the definition and in resetSharedGlobals, so a change
 * to one needs the same change in the other. The reset drops list pointers without freeing the
 * nodes and leaves the three position tables as they are.
 */
#include "shared/Shared.h"

midifpointer mainst = nullptr, mainc = nullptr, mainn = nullptr;
int32_t mainloop = 0, acc2loop = 0;
Array1<noteset, 16> chanon;
bool storeplay = false, playpause = false, p2active = false, p2play = false, selfilter = false;
int32_t posbar = 0, posbeat = 0, postick = 0;

bool arp1run = false, arp2run = false, arp3run = false, arp1altrun = false, arp2altrun = false,
     arp3altrun = false;

llTchord curpage;
Array1<llTchord, 4> chordpages;
int16_t curpagenum = 1;
llTchord pageclip;
Array1<llmusetrec, 16> inputrecs;
int16_t inputnum = 0;
pcset inscale = 0, havenotes = 0, nothavenotes = 0, extscale = 0;
bool havegiven = false, nothavegiven = false;
int16_t parseerr = 0, parseindx = 0;
int16_t fileroot = 0;

Array1<llmajorrec, 128> chordlib;
int16_t libnum = 0, libnum2 = 0;
Array1<std::string, 12> sharpnames, flatnames, degnames, romannames;
bool useflats = false, listflats = false, letmode = true, romanon = false;

Array1<listrowtype, 200> genlist, nhlist1, nhlist2, nhlist3;
int16_t genlistnum = 0, lastlistnum = 0;
bool exclast = false, inclast = false, numelimon = false;
std::string copytext;

pcset graphset = 0, posclip = 0;
bool graphclick = false, graphplay = false, kbfbon = false, kb1on = false;
// The entries start as null pointers, and clearMarks follows each one unchecked, so a table must
// be filled before it is passed there.
Array1<keyposrec *, 12> keypos, keypos2, fretpos;

int16_t tmpcnt = 0;

void resetSharedGlobals()
{
    // An owner that still needs to free these lists must do so before the reset, or keep its own
    // pointer to them.
    mainst = mainc = mainn = nullptr;
    mainloop = acc2loop = 0;
    chanon = {};
    storeplay = playpause = p2active = p2play = selfilter = false;
    posbar = posbeat = postick = 0;
    arp1run = arp2run = arp3run = arp1altrun = arp2altrun = arp3altrun = false;
    curpage = {};
    chordpages = {};
    curpagenum = 1;
    pageclip = {};
    inputrecs = {};
    inputnum = 0;
    inscale = havenotes = nothavenotes = extscale = 0;
    havegiven = nothavegiven = false;
    parseerr = parseindx = 0;
    fileroot = 0;
    chordlib = {};
    libnum = libnum2 = 0;
    sharpnames = {};
    flatnames = {};
    degnames = {};
    romannames = {};
    useflats = listflats = false;
    // The one flag here that starts as true, so it cannot join the chains of false.
    letmode = true;
    romanon = false;
    genlist = {};
    nhlist1 = {};
    nhlist2 = {};
    nhlist3 = {};
    genlistnum = lastlistnum = 0;
    exclast = inclast = numelimon = false;
    copytext.clear();
    graphset = posclip = 0;
    graphclick = graphplay = kbfbon = kb1on = false;
    // keypos/keypos2/fretpos are allocated once and kept; their contents belong to posneck.
    tmpcnt = 0;
}

void clearMarks(Array1<keyposrec *, 12> &table, int first, int last)
{
    // Both bounds are inclusive and must lie in 1..6, the range of marked; with first above last
    // nothing is cleared. The defaults clear 12 * 6 = 72 marks.
    for (keyposrec *key : table)
        for (int s = first; s <= last; ++s)
            key->marked[s] = false;
}

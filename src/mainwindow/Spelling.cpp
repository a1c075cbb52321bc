/*
 * Rewrites the note texts held in page records and moves option flags between a page and the
 * sixteen input records. A text is parsed into a set of pitch classes and printed again from that
 * set, so a respelled chord comes out in ascending order without repeats, whatever order it was
 * typed in. convfields applies this to the global pages, while the other functions work on the
 * arguments they are given. Pages, inputs and pitch classes are all numbered from 1.
 */
#include "mainwindow/Spelling.h"
#include "mainwindow/ChordParse.h"

// The result is the flag to use next, so true means flats in both branches. A set holding classes
// 1 and 2 turns sharps into flats and then keeps them; one holding 1, 2 and 3 clashes either way,
// so repeated calls alternate.
bool calculatedFlats(pcset s, bool flatsNow)
{
    auto both = [s](int a, int b) { return pcHas(s, a) && pcHas(s, b); };
    if (flatsNow) {
        // Eb E, Gb G, Ab A, Bb B, Db D
        const bool clash = both(2, 3) || both(5, 6) || both(7, 8) || both(9, 10) || both(12, 1);
        return !clash;
    }
    // D D#, F F#, G G#, A A#, C C#
    return both(1, 2) || both(4, 5) || both(6, 7) || both(8, 9) || both(11, 12);
}

std::string spellSet(pcset s, bool flats, int rootOffset)
{
    const Array1<std::string, 12> &names = flats ? flatnames : sharpnames;
    std::string out;
    for (int i = 1; i <= 12; ++i) {
        if (!pcHas(s, i))
            continue;
        // Nine names fill the 27 columns; with a tenth the test sees 30 and stops.
        if (out.size() + 3 > 27)
            break;
        // The second modulo keeps a negative offset in range: i = 1 with offset -3 gives -2, then
        // 10. A result of 0 stands for class 12.
        const int c = ((i + rootOffset) % 12 + 12) % 12;
        std::string name = names[c == 0 ? 12 : c];
        name.resize(3, ' ');
        out += name;
    }
    return out;
}

namespace {

// The mode decides both how the text is read and whether root shifts the names. Letters already
// name absolute classes, so they get offset 0; with intervals, class 1 and root 3 take the name of
// class 4.
std::string respellText(const std::string &text, ConvMode mode, bool flats, int root)
{
    if (text.empty())
        return text;
    const bool letters = mode == ConvMode::Respell;
    // Padding lets a last note written without its trailing blanks be found too.
    const pcset s = cvttoset(text + "  ", letters);
    // A text with no readable note is kept rather than wiped.
    if (s == 0)
        return text;
    return spellSet(s, flats, letters ? 0 : root);
}

} // namespace

void convertPages(Array1<llTchord, 4> &pages, ConvMode mode, bool flats, int root)
{
    for (llTchord &p : pages) {
        for (std::string &t : p.chords)
            t = respellText(t, mode, flats, root);
        p.restrict = respellText(p.restrict, mode, flats, root);
        p.notrestrict = respellText(p.notrestrict, mode, flats, root);
        if (mode == ConvMode::IntervalsToLetters)
            p.lett = true;
    }
}

void convfields(ConvMode mode, bool flats)
{
    const int cur = (curpagenum >= 1 && curpagenum <= 4) ? curpagenum : 1;
    // Edits that exist only in curpage must reach the array before the conversion, or the copy
    // back at the end would replace them with the older stored page.
    chordpages[cur] = curpage;
    convertPages(chordpages, mode, flats, fileroot);
    if (mode == ConvMode::IntervalsToLetters)
        letmode = true;
    curpage = chordpages[cur];
}

void getscreenData(llTchord &page, const ScreenTexts &screen, bool letters,
                   const Array1<llmusetrec, 16> &recs)
{
    page.chords = screen.chords;
    page.chnms = screen.chnms;
    page.range = screen.range;
    page.restrict = screen.restrict;
    page.notrestrict = screen.notrestrict;
    page.lett = letters;
    for (int k = 1; k <= 16; ++k) {
        const llmusetrec &r = recs[k];
        page.varianceord[k] = r.varibool;
        page.variancenumord[k] = static_cast<int16_t>(r.variancenum);
        // The page keeps these three flags as numbers; setscreenData reads any nonzero value of
        // normalord and negateord as true.
        page.normalord[k] = r.normalsix ? 1 : 0;
        page.leaveoutord[k] = r.leaveoutsix ? 1 : 0;
        page.negateord[k] = r.negatesix ? 1 : 0;
        page.modord[k] = r.modsix;
        page.ExtSubord[k] = r.ExtSubsix;
        page.genkeyord[k] = r.genkeysix;
        page.nearexcludeord[k] = r.nearexcludesix;
        page.nodefineord[k] = r.nodefinesix;
        page.overridenotesord[k] = r.overridenotessix;
        page.colorovrrdord[k] = r.colorovrrdsix;
    }
}

void setscreenData(const llTchord &page, Array1<llmusetrec, 16> &recs)
{
    for (int k = 1; k <= 16; ++k) {
        llmusetrec &r = recs[k];
        // This copies eight of the flags; the assignments after it add those that optionsToRecord
        // does not handle.
        optionsToRecord(page, k, r);
        r.varibool = page.varianceord[k];
        r.nearexcludesix = page.nearexcludeord[k];
        r.normalsix = page.normalord[k] != 0;
        r.negatesix = page.negateord[k] != 0;
    }
}

void clearoptionsData(Array1<llmusetrec, 16> &recs, llTchord &page)
{
    for (llmusetrec &r : recs) {
        r.normalsix = true;
        r.varibool = false;
        r.negatesix = r.modsix = r.ExtSubsix = r.genkeysix = r.nearexcludesix = false;
        r.integratesix = r.majoronlysix = r.nodefinesix = r.overridenotessix = false;
        r.colorovrrdsix = false;
    }
    for (int k = 1; k <= 16; ++k) {
        page.modord[k] = page.ExtSubord[k] = page.genkeyord[k] = false;
        page.nearexcludeord[k] = page.integrateord[k] = page.varianceord[k] = false;
    }
}

OptionBoxes setoptionsfromsixarData(int k, Array1<llmusetrec, 16> &recs, llTchord &page)
{
    OptionBoxes b;
    if (k < 1 || k > 16)
        return b;
    llmusetrec &r = recs[k];
    // Variance is not one of the modes tested, so a record with only varibool set also becomes
    // normal and both boxes are ticked. Record and page are changed together to keep them in
    // agreement.
    if (!r.normalsix && !r.leaveoutsix && !r.negatesix && !r.nearexcludesix) {
        r.normalsix = true;
        page.normalord[k] = 1;
    }
    b.normal = r.normalsix;
    b.variance = r.varibool;
    // With variance off, varnum stays 0 even if the record still holds a number.
    if (r.varibool)
        b.varnum = r.variancenum;
    b.mod = r.modsix;
    b.extsub = r.ExtSubsix;
    b.genkey = r.genkeysix;
    b.nodefine = r.nodefinesix;
    b.overridenotes = r.overridenotessix;
    b.colorovrrd = r.colorovrrdsix;
    return b;
}

void optionsToRecord(const llTchord &page, int k, llmusetrec &rec)
{
    if (k < 1 || k > 16)
        return;
    rec.modsix = page.modord[k];
    rec.ExtSubsix = page.ExtSubord[k];
    rec.genkeysix = page.genkeyord[k];
    rec.integratesix = page.integrateord[k];
    rec.majoronlysix = page.majoronlyord[k];
    rec.nodefinesix = page.nodefineord[k];
    rec.overridenotessix = page.overridenotesord[k];
    rec.colorovrrdsix = page.colorovrrdord[k];
}

void copyPage(const llTchord &page, Array1<llTchord, 4> &pages, int pagenum, llTchord &clip)
{
    // A page number outside 1..4 skips only the store; the clip is still filled.
    if (pagenum >= 1 && pagenum <= 4)
        pages[pagenum] = page;
    clip = page;
}

void pastePage(const llTchord &clip, llTchord &page, Array1<llTchord, 4> &pages, int pagenum)
{
    page = clip;
    if (pagenum >= 1 && pagenum <= 4)
        pages[pagenum] = page;
}

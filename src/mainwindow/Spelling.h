#pragma once
// Page records: note spelling of the stored texts, and the option copies between the pages
// and the parsed inputs.
#include "shared/Shared.h"
#include <string>

// ---- Spelling

// "Calculated": the flats flag to use for the notes of s, given the one in use. Flats stay
// only while no two members would share a letter (Eb E, Gb G, Ab A, Bb B, Db D); sharps turn
// to flats as soon as two would (D D#, F F#, G G#, A A#, C C#).
bool calculatedFlats(pcset s, bool flatsNow);

// The members of s as 3-column names, ascending from D, at most 9 notes (27 columns).
// Class i is written with the name of class (i + rootOffset) mod 12 (0 read as 12).
std::string spellSet(pcset s, bool flats, int rootOffset = 0);

enum class ConvMode { Respell, IntervalsToLetters };

// Respells every non-empty chord, having and not-having text of the pages (letters read with
// both name tables, or intervals read with the degree names and keyed by fileroot), in flats
// or sharps. IntervalsToLetters also marks every page as shown in letters.
void convertPages(Array1<llTchord, 4> &pages, ConvMode mode, bool flats, int root);

// convfields' work on the globals (the caller copies the screen into curpage first and puts
// curpage back on the screen after): store curpage as page curpagenum, respell all pages,
// letmode on for IntervalsToLetters, curpage := the respelled page.
void convfields(ConvMode mode, bool flats);

// ---- Pages and option copies

// The texts of the main window's boxes.
struct ScreenTexts {
    Array1<std::string, 16> chords, chnms;
    std::string range, restrict, notrestrict;
};

// getscreen: box texts, display mode and option flags of the records into the page
// (integrateord and majoronlyord are left as they are).
void getscreenData(llTchord &page, const ScreenTexts &screen, bool letters,
                   const Array1<llmusetrec, 16> &recs);

// setscreen's record part: the page's option arrays into the records (variancenum,
// leaveoutsix and the set fields are left as they are). The caller shows the texts, sets
// letmode := page.lett, stores the page and selects input 1.
void setscreenData(const llTchord &page, Array1<llmusetrec, 16> &recs);

// Clearoptions' data part: every record back to "Normal" without options, and the page's
// modord, ExtSubord, genkeyord, nearexcludeord, integrateord, varianceord cleared. The caller
// unticks the boxes and stores the page.
void clearoptionsData(Array1<llmusetrec, 16> &recs, llTchord &page);

// The boxes to tick for input k (setoptionsfromsixar); a record with no mode flag becomes
// "Normal" (also in page.normalord). k outside 1..16 changes nothing and ticks nothing.
struct OptionBoxes {
    bool normal = false, variance = false;
    uint16_t varnum = 0;
    bool mod = false, extsub = false, genkey = false, nodefine = false, overridenotes = false,
         colorovrrd = false;
};
OptionBoxes setoptionsfromsixarData(int k, Array1<llmusetrec, 16> &recs, llTchord &page);

// An option box click: the page arrays of input k into its record (nearexcludesix excepted).
void optionsToRecord(const llTchord &page, int k, llmusetrec &rec);

// "Copy Page": the page (already read from the screen) becomes page pagenum and the clip.
void copyPage(const llTchord &page, Array1<llTchord, 4> &pages, int pagenum, llTchord &clip);
// "Paste  Page": the clip becomes the working page and page pagenum.
void pastePage(const llTchord &clip, llTchord &page, Array1<llTchord, 4> &pages, int pagenum);

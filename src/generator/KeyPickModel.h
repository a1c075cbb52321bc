#pragma once
// The Scale List's rows without the window: which scale transpositions a builder lists around a
// note set, the text of each row and the colours of its note cells. The window copies the
// controls it reads into KeyPickEnv and shows what the builders return.
#include "controls/Types.h"
#include "shared/Shared.h"

#include <string>
#include <vector>

namespace keypick {

// The three builders; they differ in what qualifies and in the row text's separator and blanks.
enum class Builder { NKeys, Neighboring, Modify };

// Library row and transposition behind one list row (entry n of keysar is row n).
struct Entry {
    uint8_t row = 0, trans = 0;
};

struct KeyPickEnv {
    bool library2 = false;   // the main window's "Library2"
    bool cal = false;        // "Calculated"
    bool dark = false;       // dark skin
    bool override = false;   // the main window's colour override
    pcset overrideSet = 0;   // the generator's override notes
};

constexpr int MAXROWS = 602;   // entries of keysar
constexpr int COLOURROWS = 200;
constexpr int CELLS = 61;

// The scale rows in list order: 1..5, then 79..122.
const std::vector<int> &scaleRows();
// Pitch-class set of (row, transposition); 0 for a pair outside the library.
pcset entrySet(Entry e);

// Whether S is listed around V by the builder (H: the "Having Notes" set, NKeys only).
bool qualifies(Builder b, int row, pcset S, pcset V, pcset H);

// Note text of a scale (ConvToString): letters from A upwards, 3 characters a note, or degree
// texts in degree display. In letter display with "Calculated", the spelling rule decides
// useflats from S first.
std::string convToString(pcset S, bool cal);
// Whole row text of (row, k) for a builder.
std::string rowText(Builder b, int row, int k, const KeyPickEnv &env);

// Note-cell colours of a row: notes of `shown` plain, the others red (aqua when dark), the
// override notes blue.
void rowColours(pcset S, pcset shown, const KeyPickEnv &env, Array1<TColor, CELLS> &cells);

// List height and window height for a row count.
struct Size {
    int list = 0, window = 0;
};
Size sizeFor(int rows);

struct Built {
    std::vector<Entry> entries;
    std::vector<std::string> texts;
};
// Every scale transposition the builder lists around V, in library order.
Built build(Builder b, pcset V, pcset H, const KeyPickEnv &env);

}  // namespace keypick

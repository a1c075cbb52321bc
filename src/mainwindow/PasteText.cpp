/*
 * Turns lists, chord inputs, a keyboard and a fretboard into vectors of text lines. Each public
 * function starts with a blank line and a heading, then adds its rows; nothing is kept between
 * calls, and all input comes through the arguments. The two drawings use classes 1 to 12 with D as
 * 1: the keyboard asks callbacks about each key, while the fretboard works out each class from the
 * open string and tests it against the chord.
 */
#include "mainwindow/PasteText.h"

namespace {
const std::string tenBlanks(10, ' ');

// Characters from..to (counted from 1) of s, blanks where s is shorter.
std::string copyPadded(const std::string &s, int from, int to)
{
    std::string out;
    // from must be at least 1, since i - 1 is the index into s.
    for (int i = from; i <= to; ++i)
        out += i <= static_cast<int>(s.size()) ? s[static_cast<size_t>(i - 1)] : ' ';
    return out;
}

// A row extended by 69 characters: a copy of its characters from..from+59, then blanks.
std::string extendRow(const std::string &row, int from)
{
    return row + copyPadded(row, from, from + 59) + std::string(9, ' ');
}

std::string heading(const std::string &caption, const std::string &noteNames)
{
    return caption + "      ( " + noteNames + ")";
}
}  // namespace

std::vector<std::string> runListText(const std::string &scaleHeading, const std::vector<std::string> &rows)
{
    std::vector<std::string> out{tenBlanks, scaleHeading};
    // Kept outside the loop so that a row without a marker reuses the last cut. Until a marker has
    // been found it is 0, and such rows come out as 54 blanks.
    int cut = 0;
    for (const std::string &row : rows) {
        const size_t reach = std::min<size_t>(row.size(), 50);
        // The search starts at the last character within reach and runs backwards. An empty row
        // has no such position, so reach is tested again below.
        const size_t last = row.find_last_of('_', reach == 0 ? 0 : reach - 1);
        // A marker at index 20 is position 21, so the cut is 19 and the row keeps its first 19
        // characters.
        if (reach > 0 && last != std::string::npos)
            cut = std::max(0, static_cast<int>(last) + 1 - 2);  // its position counted from 1, less 2
        std::string line = row.substr(0, std::min<size_t>(row.size(), static_cast<size_t>(cut)));
        // The cut is at most 48, from a marker at index 49, so this pads and never shortens.
        line.resize(54, ' ');
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> listWindowText(const std::string &caption, const std::vector<std::string> &lines)
{
    std::vector<std::string> out{tenBlanks, caption};
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

std::vector<std::string> inputsText(const llTchord &page, int count)
{
    std::vector<std::string> out{tenBlanks, "Inputs:"};
    // The parsed inputs are the filled boxes in order; an empty box between them is skipped.
    for (int k = 1; k <= 16 && static_cast<int>(out.size()) - 2 < count; ++k)
        if (!page.chords[k].empty())
            out.push_back(page.chords[k] + "--" + page.chnms[k]);
    return out;
}

std::vector<std::string> keyboardText(const std::string &caption, const std::string &noteNames,
                                      const std::function<bool(int, int)> &shown,
                                      const std::function<bool(int)> &black)
{
    // F, F#, G, G#, A, A#, B, C, C#, D, D#, E as class numbers counted from D.
    static constexpr int order[12] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
    std::string blackRow = "  |", whiteRow = "|";
    // Slot 6 is drawn first, at the left. Each key adds to just one of the two rows, so both grow
    // from a single pass over the classes.
    for (int slot : {6, 5})
        for (int pc : order) {
            const bool on = shown(pc, slot);
            if (black(pc)) {
                blackRow += on ? "00|" : "    |";
                if (pc == 9 || pc == 2)  // after A# and after D#
                    blackRow += "  |  |";
            } else {
                whiteRow += on ? "00" : "__";
                if (pc == 3)  // after E
                    whiteRow += " ";
                whiteRow += "|";
            }
        }
    // The drawn rows are lengthened by repeating their own start, not by asking for more slots.
    // The copies begin at characters 4 and 2 to leave out the left edge, which would otherwise
    // appear twice.
    return {"     ",
            heading(caption, noteNames),
            "__________C________________C_______________C________________C_________",
            "  |    |    |    |  |  |    |    |  |  |    |    |    |  |  |    |  "
            "  |  |  |    |    |    |  |  |    |    |  |  |    |    |    |  |  |    |    |  |  |  ",
            extendRow(blackRow, 4),
            "  |__|__|__|  |  |__|__|  |  |__|__|__|  |  |__|__"
            "|  |  |__|__|__|  |  |__|__|  |  |__|__|__|  |  |__|__|  |  |  ",
            "|    |    |    |    |    |    |     |    |    |    |    |    |     "
            "|    |    |    |    |     |    |    |    |    |    |    |     |    |    |    |",
            extendRow(whiteRow, 2)};
}

std::vector<std::string> fretboardText(const std::string &caption, const std::string &noteNames,
                                       pcset chord, bool letters, int root)
{
    std::vector<std::string> out{"     ", heading(caption, noteNames)};
    static constexpr int openClass[6] = {3, 10, 6, 1, 8, 3};  // E B G D A E
    for (int open : openClass) {
        int c = open;
        if (!letters) {
            // Adding 12 and taking the remainder again keeps the result in 0..11 for any root, and
            // 0 is then written as 12. With root 3, the open class 3 becomes 12, and its first
            // fret reads class 1 of chord.
            c = ((c + 12 - root) % 12 + 12) % 12;
            if (c == 0)
                c = 12;
        }
        std::string row;
        for (int fret = 1; fret <= 13; ++fret) {
            // The open string itself is not drawn. From open class 10, fret 2 is class 12 and fret
            // 3 wraps to 1; fret 13 repeats the class of fret 1.
            const int cls = (c - 1 + fret) % 12 + 1;
            row += pcHas(chord, cls) ? "|--00---|" : "|---------|";
        }
        out.push_back(row);
    }
    out.push_back(".........................X..................X................X...................."
                  "X...........................XX  ");
    return out;
}

#include "mainwindow/ChordParse.h"
#include "mainwindow/ChordLib.h"

namespace {

// Column b (1-based) of a field; columns past the text or past the field read as blanks.
char column(const std::string &text, int b)
{
    if (b < 1 || b > FIELD_COLUMNS || static_cast<std::size_t>(b) > text.size())
        return ' ';
    return text[static_cast<std::size_t>(b - 1)];
}

bool isIntervalDigit(char c) { return c >= '0' && c <= '7'; }

// Class of a letter token: A..G with an optional '#' or 'b' (every such token has a class).
int letterClass(char first, char second)
{
    static const int natural[7] = {8, 10, 11, 1, 3, 4, 6};  // A B C D E F G
    int c = natural[first - 'A'];
    if (second == '#')
        c = c % 12 + 1;
    else if (second == 'b')
        c = (c + 10) % 12 + 1;
    return c;
}

// Class of an interval token, 0 for a token the table does not hold ("b1", "#3", " 0", ..).
int intervalClass(char first, char second)
{
    if (!isIntervalDigit(second))
        return 0;
    const int d = second - '0';
    switch (first) {
    case ' ': {
        static const int plain[8] = {0, 1, 3, 5, 6, 8, 10, 12};
        return plain[d];
    }
    case 'b': {
        static const int flat[8] = {0, 0, 2, 4, 0, 7, 9, 11};
        return flat[d];
    }
    case '#': {
        static const int sharp[8] = {0, 2, 4, 0, 7, 9, 11, 0};
        return sharp[d];
    }
    default:
        return 0;
    }
}

void readLetters(const std::string &text, FieldRead &r)
{
    int b = 1;
    while (b <= FIELD_COLUMNS) {
        while (b <= FIELD_COLUMNS && column(text, b) == ' ')
            ++b;
        if (b > FIELD_COLUMNS)
            return;
        const char ch = column(text, b);
        if (ch == '-')
            return;
        if (ch < 'A' || ch > 'G') {
            if (b < FIELD_COLUMNS) {
                r.err = PARSE_LETTER_ERROR;
                return;
            }
            ++b;  // the last column is not checked
            continue;
        }
        if (b >= FIELD_COLUMNS) {  // a note cannot start in the last column
            ++b;
            continue;
        }
        const char next = column(text, b + 1);
        char second = ' ';
        bool endsField = false;
        int len = 1;
        if (next == '-') {
            endsField = true;
        } else if (next == '#' || next == 'b') {
            second = next;
            len = 2;
        } else if (next != ' ' && b + 1 < FIELD_COLUMNS) {
            r.err = PARSE_LETTER_ERROR;
            return;
        }
        // A note directly followed by '-' is still that note.
        pcAdd(r.bits, letterClass(ch, second));
        ++r.count;
        if (endsField)
            return;
        b += len;
    }
}

void readIntervals(const std::string &text, FieldRead &r)
{
    int b = 1;
    while (b <= FIELD_COLUMNS) {
        while (b <= FIELD_COLUMNS && column(text, b) == ' ')
            ++b;
        if (b > FIELD_COLUMNS)
            return;
        const char ch = column(text, b);
        if (ch == '-')
            return;
        // A digit belongs to the blank or accidental before it; a digit in column 1 reads
        // as if a blank stood before it.
        const int start = isIntervalDigit(ch) ? b - 1 : b;
        if (start >= FIELD_COLUMNS) {
            ++b;
            continue;
        }
        const char first = start < 1 ? ' ' : column(text, start);
        if (first == '#')
            r.sharps = true;
        const char next = column(text, start + 1);
        if (next == '-') {
            return;  // a lone accidental before the end names nothing
        }
        if (!isIntervalDigit(next)) {
            r.err = PARSE_INTERVAL_ERROR;
            return;
        }
        // Tokens outside the table name no class: they are skipped, not counted.
        if (const int c = intervalClass(first, next); c != 0) {
            pcAdd(r.bits, c);
            ++r.count;
        }
        b = start + 2;
    }
}

} // namespace

FieldRead readField(const std::string &text, bool letters)
{
    FieldRead r;
    if (letters)
        readLetters(text, r);
    else
        readIntervals(text, r);
    return r;
}

void valueofchord(llTchord &page, bool letters, bool flats, int16_t &inerror, int16_t &sindx,
                  ParseSide &side)
{
    side.sharps = false;
    havegiven = false;
    nothavegiven = false;
    inscale = ALLCLASSES;
    havenotes = 0;
    nothavenotes = 0;
    inputnum = 0;
    sindx = 0;
    inerror = 0;

    for (int k = 1; k <= 16; ++k) {
        if (page.chords[k].empty())
            continue;
        ++sindx;
        const FieldRead r = readField(page.chords[k], letters);
        side.sharps = side.sharps || r.sharps;
        if (r.err != 0) {
            inerror = r.err;
            return;
        }
        ++inputnum;
        page.chordsets[k] = r.bits;
        llmusetrec &rec = inputrecs[sindx];
        rec.sixset = r.bits;
        rec.sixnum = r.count;
        rec.sixflat = flats;
    }

    // A filter field with an error keeps its reset value; the parse goes on.
    if (!page.range.empty()) {
        sindx = KEY_FIELD_INDEX;
        const FieldRead r = readField(page.range, letters);
        side.sharps = side.sharps || r.sharps;
        if (r.err != 0)
            inerror = r.err;
        else
            inscale = r.bits;
    }
    if (!page.restrict.empty()) {
        sindx = HAVE_FIELD_INDEX;
        const FieldRead r = readField(page.restrict, letters);
        side.sharps = side.sharps || r.sharps;
        if (r.err != 0) {
            inerror = r.err;
        } else {
            havenotes = r.bits;
            havegiven = true;
        }
    }
    if (!page.notrestrict.empty()) {
        sindx = NOTHAVE_FIELD_INDEX;
        const FieldRead r = readField(page.notrestrict, letters);
        side.sharps = side.sharps || r.sharps;
        if (r.err != 0) {
            inerror = r.err;
        } else {
            nothavenotes = r.bits;
            nothavegiven = true;
        }
    }

    side.allinform1 = 0;
    side.allhlform1 = 0;
    side.colorov = false;
    for (int n = 1; n <= inputnum; ++n)
        if (inputrecs[n].colorovrrdsix)
            side.colorov = true;
    if (side.colorov)
        for (int n = 1; n <= inputnum; ++n)
            if (inputrecs[n].colorovrrdsix)
                side.allhlform1 = static_cast<pcset>(side.allhlform1 | inputrecs[n].sixset);
    for (int n = 1; n <= inputnum; ++n)
        if (!inputrecs[n].overridenotessix)
            side.allinform1 = static_cast<pcset>(side.allinform1 | inputrecs[n].sixset);
}

void valueofchord(int16_t &inerror, int16_t &sindx, ParseSide &side)
{
    valueofchord(curpage, letmode, useflats, inerror, sindx, side);
}

pcset cvttoset(const std::string &text, bool letters)
{
    pcset s = 0;
    if (!letters) {
        for (int k = 1; k <= 12; ++k)
            if (!degnames[k].empty() && text.find(degnames[k]) != std::string::npos)
                pcAdd(s, k);
        return s;
    }
    // Every 3-column note name anywhere in the text ("D  ", "C# ", "Db "), by the parser's own
    // token table: "Cb ", "Fb ", "E# " and "B# " are the chord's notes too, so a typed chord
    // shows, plays and is named as its parse reads it.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const char first = text[i], second = text[i + 1];
        if (first < 'A' || first > 'G' || text[i + 2] != ' ')
            continue;
        if (second == ' ' || second == '#' || second == 'b')
            pcAdd(s, letterClass(first, second));
    }
    return s;
}

std::string nameOfSet(pcset s, const std::string &fallback, bool letters, bool flats)
{
    int row = 0, entry = 0;
    if (!findInLibrary(s, row, entry))
        return fallback;
    const int d = rootOfEntry(entry);
    // Interval sets have their root on bit 1, so d counts semitones above it: its numeral.
    const std::string &root = !letters ? romannames[d] : (flats ? flatnames[d] : sharpnames[d]);
    return root + " " + chordlib[row].majorid;
}

Array1<std::string, 16> getnarfromsixar(const llTchord &page, bool letters, bool flats)
{
    Array1<std::string, 16> names;
    const int parsed = inputnum < 16 ? inputnum : 16;
    int n = 0;
    for (int k = 1; k <= 16 && n < parsed; ++k) {
        if (page.chords[k].empty())
            continue;
        ++n;
        names[k] = nameOfSet(inputrecs[n].sixset, page.chords[k], letters, flats);
    }
    return names;
}

Array1<std::string, 16> pageNames(const llTchord &page, bool letters, bool flats)
{
    Array1<std::string, 16> names;
    for (int k = 1; k <= 16; ++k) {
        if (page.chords[k].empty())
            continue;
        const FieldRead r = readField(page.chords[k], letters);
        if (r.err != 0)
            break;
        names[k] = nameOfSet(r.bits, page.chords[k], letters, flats);
    }
    return names;
}

std::string respellName(const std::string &name, const std::string &text, bool letters, bool flats)
{
    if (!letters || name.empty())
        return name;
    // Typing names a chord from its padded note columns, a parse from the chord as it reads:
    // the name may come from either.
    const FieldRead r = readField(text, true);
    for (const pcset s : {r.err == 0 ? r.bits : pcset{0}, cvttoset(text, true)}) {
        if (s == 0)
            continue;
        const std::string other = nameOfSet(s, {}, true, !flats);
        if (!other.empty() && name.compare(0, other.size(), other) == 0)
            return nameOfSet(s, {}, true, flats) + name.substr(other.size());
    }
    return name;
}

std::string updatenm(pcset set, int nameBox, const std::string &text, int pagenum, bool letters,
                     bool flats, int16_t &panum)
{
    if (nameBox < 17 || nameBox > 32)
        return {};
    const int k = nameBox - 16;
    const std::string txt = set == 0 ? std::string() : text;
    std::string name = set == 0 ? txt : nameOfSet(set, txt, letters, flats);
    if (panum >= 1 && panum <= 3)
        name += "(" + std::to_string(panum) + ")";
    panum = 0;
    if (pagenum >= 1 && pagenum <= 4)
        chordpages[pagenum].chnms[k] = name;
    curpage.chnms[k] = name;
    inputrecs[k].nm = name;
    curpage.chords[k] = txt;
    curpage.chordsets[k] = set;
    return name;
}

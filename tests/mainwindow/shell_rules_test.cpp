// The pure rules of the main window's commands, skins, text renderings, instrument window and
// help search, checked without windows.
#include "mainwindow/Help.h"
#include "mainwindow/Instrument.h"
#include "mainwindow/MainCommands.h"
#include "mainwindow/PasteText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

namespace {
using Lines = std::vector<std::string>;
// The blank first row of the run list, list window and inputs renderings. The keyboard and
// fretboard renderings open with a shorter row of five blanks instead, which their tests spell
// out.
const std::string ten(10, ' ');
}  // namespace

// ---------------------------------------------------------------- spans

TEST(ShellSpans, FretsItemsGiveTwentyPlusFiftyPerTag)
{
    // The span is 20 + 50 * tag, so tag 4 gives 20 + 200 = 220. Tags 1 and 11 are the two ends of
    // the frets menu.
    const std::vector<std::pair<int, int>> cases{{1, 70}, {4, 220}, {11, 570}};
    for (auto [tag, span] : cases)
        EXPECT_EQ(fretSpan(tag), span) << "tag " << tag;
}

TEST(ShellSpans, KeyboardSpansAndSpread)
{
    // Each row holds the caption, the span and whether Spread goes with it. The first three spans
    // are 15 per key (24 * 15 = 360), but the last is 720 where 43 * 15 would be 645, so spans
    // must come from the table and not from the number in the caption.
    const std::vector<std::tuple<std::string, int, bool>> expect{
        {"12 Keys", 180, false}, {"24 Keys", 360, true}, {"36 Keys", 540, true}, {"43 Keys", 720, true}};
    // Both tables are indexed by the same i below, so a length mismatch has to end the test here.
    ASSERT_EQ(keySpanItems().size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(keySpanItems()[i].caption, std::get<0>(expect[i]));
        EXPECT_EQ(keySpanItems()[i].keydis, std::get<1>(expect[i]));
        // Spread is derived from the span alone: off at 180 and on at 360, 540 and 720.
        EXPECT_EQ(spreadFor(keySpanItems()[i].keydis), std::get<2>(expect[i])) << std::get<0>(expect[i]);
    }
}

// ---------------------------------------------------------------- skins

TEST(ShellSkins, TableOfEveryItem)
{
    struct Row {
        const char *caption, *skin;
        bool dark;
        TColor label;
    };
    // Row order is item order, which the loop checks by index. Caption and sheet name differ in
    // places ("Deep Purple" uses "DeepPurple", "Neon Night" uses "NeonNight"), so neither can be
    // built from the other. In these rows each dark skin has white labels, but white labels do not
    // imply dark: "Android OS" has them with dark false.
    const std::vector<Row> rows{
        {"No Skin", "", false, clBlack},          {"Air", "Air", false, clBlack},
        {"Aluminium", "Aluminium", false, clBlack}, {"Android OS", "Android OS", false, clWhite},
        {"AutumnSky", "AutumnSky", false, clWhite}, {"Beijing", "Beijing", false, clBlack},
        {"Black Box", "Black Box", false, clWhite}, {"Deep", "Deep", false, clWhite},
        {"Deep Purple", "DeepPurple", false, clBlack}, {"Elegant", "Elegant", false, clBlack},
        {"Emerald", "Emerald", true, clWhite},      {"Fluent Night", "Fluent Night", true, clWhite},
        {"FM", "FM", true, clWhite},                {"Office2007 Black", "Office2007 Black", false, clWhite},
        {"iOS4", "iOS4", false, clBlack},           {"iOS dark", "iOS dark", false, clWhite},
        {"Lunar Base", "Lunar base", false, clBlack}, {"Neon Night", "NeonNight", true, clWhite},
        {"Material Dark", "Material Dark", true, clWhite}, {"Moonlight", "Moonlight", false, clWhite},
        {"Pulsar", "Pulsar", false, clBlack},       {"Sapphire", "Sapphire", false, clBlack},
        {"SoapSky - Blue", "SoapSky - Blue", false, clBlack}, {"Steam", "Steam", true, clWhite},
        {"Steam2", "Steam2", true, clWhite},        {"Underwater", "Underwater", false, clBlack},
        {"Winter2011", "Winter2011", false, clBlack}, {"XPLuna", "XPLuna", false, clBlack}};
    // The loop reads skinItems() with the row numbers, so the counts must agree before it starts.
    ASSERT_EQ(rows.size(), static_cast<size_t>(skinItemCount));
    for (size_t i = 0; i < rows.size(); ++i) {
        const SkinItem &s = skinItems()[i];
        // The fields are C strings, so the STREQ form compares their characters where EXPECT_EQ
        // would compare the pointers.
        EXPECT_STREQ(s.caption, rows[i].caption) << i;
        EXPECT_STREQ(s.skin, rows[i].skin) << rows[i].caption;
        EXPECT_EQ(s.dark, rows[i].dark) << rows[i].caption;
        EXPECT_EQ(s.label, rows[i].label) << rows[i].caption;
        // Looking a caption up must give back its own position. Two items with the same caption
        // would fail here, as one lookup result cannot equal both indexes.
        EXPECT_EQ(skinIndex(rows[i].caption), static_cast<int>(i));
    }
    // "Lunar base" is the sheet name of the item captioned "Lunar Base". The two differ in one
    // letter's case, so this also fixes the lookup as case-sensitive, with -1 for an unknown
    // caption.
    EXPECT_EQ(skinIndex("Lunar base"), -1);  // items are found by their caption only
}

TEST(ShellSkins, EverySkinHasItsSheetInTheSkinsFolder)
{
    // Starts at 1 because item 0 is "No Skin", which switches skins off and has no sheet to look
    // for.
    for (int i = 1; i < skinItemCount; ++i) {
        // The path uses the skin field, not the caption, so on a case-sensitive file system the
        // sheet's name must match that field letter for letter.
        const std::string file = std::string(QV_SOURCE_DIR) + "/Skins/" + skinItems()[static_cast<size_t>(i)].skin + ".qss";
        std::ifstream in(file);
        // A stream that failed to open is not good(). Nothing is read, so this proves that the
        // sheet exists and opens, not what it holds.
        EXPECT_TRUE(in.good()) << file;
    }
}

// ---------------------------------------------------------------- Paste to Text Win

TEST(PasteText, RunListCutsAtTheMarkerAndPadsTo54)
{
    const std::string marked = std::string("C E G  Major  chord") + " __";  // marker at 20..22
    // The text is 19 characters and " __" adds 3. The first "_" is therefore at index 20, and the
    // cut keeps the 20 characters before it, the blank included.
    ASSERT_EQ(marked.size(), 22u);
    // The result is the blank row, the heading and one row for each row passed in, here 2 + 3 = 5.
    // The middle row has no marker, to show that a cut carries over from the row before.
    const Lines got = runListText("C Major scale", {marked, "no marker row here", "A C E Minor" + std::string(" __")});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], ten);
    EXPECT_EQ(got[1], "C Major scale");
    // 20 kept characters and 34 blanks make 54.
    EXPECT_EQ(got[2], "C E G  Major  chord " + std::string(34, ' '));
    // No "_": the previous row's cut (20) is used.
    EXPECT_EQ(got[3], "no marker row here" + std::string(36, ' '));
    // This row's own marker replaces the carried cut: its first "_" is at index 12, so 12
    // characters stay and 42 blanks follow.
    EXPECT_EQ(got[4], "A C E Minor " + std::string(42, ' '));
    // Starts at 2 because the blank row and the heading are not padded to the row width.
    for (size_t i = 2; i < got.size(); ++i)
        EXPECT_EQ(got[i].size(), 54u);
}

TEST(PasteText, RunListEdgeRows)
{
    // With no rows the heading still comes out, under its blank row.
    EXPECT_EQ(runListText("Key", {}), (Lines{ten, "Key"}));
    // Before any row with a marker the cut is 0; a "_" beyond the 50th character does not count.
    const std::string far = std::string(55, 'x') + "_";
    // "plain" comes before any marker, so its cut is 0 and none of its text is kept. The "_" of
    // the second row is its 56th character, too far along to count, so the cut stays 0 for that
    // row too.
    const Lines got = runListText("Key", {"plain", far});
    EXPECT_EQ(got[2], std::string(54, ' '));
    EXPECT_EQ(got[3], std::string(54, ' '));
}

TEST(PasteText, ListWindowsAndInputs)
{
    // List window rows are taken over as they are: "a" is neither cut nor padded, unlike a run
    // list row.
    EXPECT_EQ(listWindowText("Negative Harmony", {"a", "b"}), (Lines{ten, "Negative Harmony", "a", "b"}));
    EXPECT_EQ(listWindowText("Extensions", {}), (Lines{ten, "Extensions"}));

    // A fresh page with no inputs counted gives the heading alone.
    llTchord page;
    EXPECT_EQ(inputsText(page, 0), (Lines{ten, "Inputs:"}));
    page.chords[1] = "C  E  G  ";
    page.chnms[1] = "C   Major";
    // Leaves a gap on purpose. The number passed below is 2, yet input 3 must still be listed, so
    // that number is not the highest input position.
    page.chords[3] = "A  C  E  ";  // input 2 left empty
    page.chnms[3] = "A   minor";
    // Each row is the notes, "--" and the name, with the blanks that end the notes kept. The empty
    // input 2 gives no row.
    EXPECT_EQ(inputsText(page, 2), (Lines{ten, "Inputs:", "C  E  G  --C   Major", "A  C  E  --A   minor"}));
}

TEST(PasteText, KeyboardEmptyAndFull)
{
    // Pitch classes run from 1 to 12 with F at 4 and F# at 5, which puts the black keys at D# 2,
    // F# 5, G# 7, A# 9 and C# 12.
    auto black = [](int pc) { return pc == 2 || pc == 5 || pc == 7 || pc == 9 || pc == 12; };
    // The first callback answers whether the key of a class and octave slot is shown, the second
    // whether a class is a black key. With nothing shown, the outline of the keyboard is all that
    // is drawn.
    const Lines none = keyboardText("Not Named", "", [](int, int) { return false; }, black);
    // The later checks index rows 0 to 7, so the row count is asserted first.
    ASSERT_EQ(none.size(), 8u);
    EXPECT_EQ(none[0], "     ");
    // The clipboard text goes between the parentheses unchanged, so an empty one leaves "( )".
    EXPECT_EQ(none[1], "Not Named      ( )");
    EXPECT_EQ(none[2], "__________C________________C_______________C________________C_________");
    EXPECT_EQ(none[3], "  |    |    |    |  |  |    |    |  |  |    |    |    |  |  |    |  "
                       "  |  |  |    |    |    |  |  |    |    |  |  |    |    |    |  |  |    |    |  |  |  ");
    EXPECT_EQ(none[4], "  |    |    |    |  |  |    |    |  |  |    |    |    |  |  |    |    |  |  |"
                       "    |    |    |  |  |    |    |  |  |    |    |    |  |  |           ");
    // The first 77 characters cover the first two octaves and shrink as black keys are shown. The
    // rest is 69 wide both here and in the full picture below, which fills it up with blanks.
    EXPECT_EQ(none[4].size(), 77u + 69u);
    EXPECT_EQ(none[5], "  |__|__|__|  |  |__|__|  |  |__|__|__|  |  |__|__"
                       "|  |  |__|__|__|  |  |__|__|  |  |__|__|__|  |  |__|__|  |  |  ");
    EXPECT_EQ(none[6], "|    |    |    |    |    |    |     |    |    |    |    |    |     "
                       "|    |    |    |    |     |    |    |    |    |    |    |     |    |    |    |");
    // Four octaves of 22 characters and a closing bar make 89, and 25 blanks bring the row to 114,
    // which is 45 + 69.
    EXPECT_EQ(none[7], "|__|__|__|__|__|__|__ |__|__|__|__|__|__|__ |__|__|__|__|__|__|__ |__|__|__|__|__|__|__ |"
                       + std::string(25, ' '));

    // The opposite extreme, with each key shown in each slot, to set the row widths against those
    // of the empty keyboard.
    const Lines all = keyboardText("C Maj", "C  E  G  ", [](int, int) { return true; }, black);
    EXPECT_EQ(all[1], "C Maj      ( C  E  G  )");
    // Each of the ten shown black keys makes the row two characters shorter.
    EXPECT_EQ(all[4], "  |00|00|00|  |  |00|00|  |  |00|00|00|  |  |00|00|  |  |00|00|00|  |  |00|00|  |  |"
                      "00|00|00|  |  |00|00|  |  |" + std::string(15, ' '));
    // An empty black key is four blanks wide and a shown one is "00". Ten of them in the first two
    // octaves take 10 * 2 = 20 characters off the 77, which leaves 57.
    EXPECT_EQ(all[4].size(), 57u + 69u);
    // A shown white key puts "00" in place of "__", so unlike the black key row this row keeps its
    // length.
    EXPECT_EQ(all[7], "|00|00|00|00|00|00|00 |00|00|00|00|00|00|00 |00|00|00|00|00|00|00 |00|00|00|00|00|00|00 |"
                      + std::string(25, ' '));
}

TEST(PasteText, KeyboardDrawsOnlySlotsSixAndFive)
{
    auto black = [](int pc) { return pc == 2 || pc == 5 || pc == 7 || pc == 9 || pc == 12; };
    // F# (5) shown in slot 5 only; slots 3 and 4 are not drawn.
    const Lines got = keyboardText("-", "", [](int pc, int slot) { return pc == 5 && slot != 6; }, black);
    // The second octave (slot 5) starts after the 37 characters of the first.
    EXPECT_EQ(got[4].substr(0, 75), "  |    |    |    |  |  |    |    |  |  |00|    |    |  |  |    |    |  |  |");
    // F# is a black key, so the white key row stays empty in both octaves. The 45 characters are
    // two octaves of 22 and the closing bar.
    EXPECT_EQ(got[7].substr(0, 45), "|__|__|__|__|__|__|__ |__|__|__|__|__|__|__ |");
}

// The set of shown notes is a bit mask with one bit per class, so 1u << 4 is class 4. Each string
// row covers frets 1 to 13; the class at a fret is the string's open class plus the fret number,
// less 12 when it goes past 12.
TEST(PasteText, FretboardLettersAndDegrees)
{
    const std::string dots = ".........................X..................X................X....................X...........................XX  ";
    // A fret cell is 11 characters when empty and 9 when marked, so a row's length depends on its
    // marks: 13 * 11 = 143 with none and 139 with two.
    const std::string empty = "|---------|", full = "|--00---|";
    // Builds the expected row of one string from its marked frets. The open string has no cell,
    // which is why the loop begins at fret 1.
    auto rowOf = [&](std::initializer_list<int> marked) {
        std::string r;
        for (int fret = 1; fret <= 13; ++fret)
            r += std::find(marked.begin(), marked.end(), fret) != marked.end() ? full : empty;
        return r;
    };
    // F (class 4) in letter display: string 1 (E) fret 1 and 13, string 2 (B) fret 6, G fret 10,
    // D fret 3, A fret 8, low E fret 1 and 13.
    const Lines got = fretboardText("Fretboard", "F  ", 1u << 4, true, 0);
    // A blank row, the heading, six strings and the row of position dots.
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0], "     ");
    EXPECT_EQ(got[1], "Fretboard      ( F  )");
    // The open class is 3, so fret 1 is class 4 and so is fret 13, an octave higher: 3 + 13 = 16,
    // less 12 is 4.
    EXPECT_EQ(got[2], rowOf({1, 13}));
    // The open class is 10, so fret 6 is 16, which wraps to 4.
    EXPECT_EQ(got[3], rowOf({6}));
    EXPECT_EQ(got[4], rowOf({10}));
    EXPECT_EQ(got[5], rowOf({3}));
    EXPECT_EQ(got[6], rowOf({8}));
    EXPECT_EQ(got[7], rowOf({1, 13}));
    EXPECT_EQ(got[8], dots);
    // Degree display from root 3: string 1's open class 3 becomes 12, so class 1 is its fret 1;
    // string 2's open class 10 becomes 7, so class 1 is its fret 6.
    const Lines deg = fretboardText("Fretboard", "", 1u << 1, false, 3);
    // The marks fall on the same frets as for F above: class 1 counted from root 3 is the same
    // note as class 4 in letter display.
    EXPECT_EQ(deg[2], rowOf({1, 13}));
    EXPECT_EQ(deg[3], rowOf({6}));
    // An empty mask still draws the full row of 13 empty cells.
    EXPECT_EQ(fretboardText("", "", 0, true, 0)[2], rowOf({}));
}

// ---------------------------------------------------------------- help search

TEST(HelpSearch, CaseInsensitivePlainSubstring)
{
    // The positions expected below are counted from 0 in this text: "Step Pause" is at 5,
    // "[Syncopate]" at 30 and "step PAUSE" at 49.
    const std::string text = "The [Step Pause] halts. Press [Syncopate] twice; step PAUSE again.";
    struct Case {
        const char *what;
        // Where the search begins, how far it reaches, and the position wanted, or -1 for no
        // match.
        int start, length, expect;
    };
    // The third case shows that a match must lie wholly inside the range searched: the text at 49
    // ends at 59, past a reach of 50 whether that is counted from 6 or from the beginning. A start
    // beyond the end of the text, such as 500, gives -1 too.
    const std::vector<Case> cases{
        {"step pause", 0, 100, 5},       // case ignored
        {"step pause", 6, 100, 49},      // search from after the first match
        {"step pause", 6, 50, -1},       // beyond the length searched
        {"[Syncop", 0, 100, 30},
        {".*", 0, 100, -1},              // no pattern matching: plain text only
        {"absent", 0, 100, -1},
        {"", 0, 100, -1},
        {"The", 500, 100, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpFind(text, c.what, c.start, c.length), c.expect) << c.what << " from " << c.start;
}

TEST(HelpSearch, SyncopCaptionsFindTheOneEntry)
{
    // The opening "[Syncop" decides: whatever follows it, the search text becomes "[Syncopate]".
    // "[Sync" is too short and "Syncop0" lacks the bracket, so both are searched as typed.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"[Syncop0", "[Syncopate]"}, {"[Syncop3", "[Syncopate]"}, {"[Syncop", "[Syncopate]"},
        {"[Syncopate]", "[Syncopate]"}, {"[Sync", "[Sync"}, {"Syncop0", "Syncop0"}, {"[Step Pause", "[Step Pause"}};
    for (const auto &[typed, searched] : cases)
        EXPECT_EQ(helpSearchText(typed), searched) << typed;
}

TEST(HelpGuide, ShippedFileHasTwelvePagesAndTheBracketedCaptions)
{
    const HelpGuide g = readHelpFile(std::string(QV_SOURCE_DIR) + "/Help/quorvantix-help.txt");
    // The pages mean nothing unless the file was read, so a failed load stops the test here.
    ASSERT_TRUE(g.loaded);
    for (size_t p = 0; p < 12; ++p)
        EXPECT_FALSE(g.pages[p].empty()) << "page " << p + 1;
    // The first ten lines of page 1 must be these, in this order and with no blank line between
    // them.
    const Lines sections{"Sections:", "Overview", "Transformations", "Editing notes", "Generating patterns",
                         "Adding notes and starting from scratch",
                         "Using stored content to modify other content", "Combining stored content",
                         "Chord and Scale Applications", "Issues, limitations, and other info"};
    std::istringstream first(g.pages[0]);
    for (const std::string &want : sections) {
        std::string line;
        std::getline(first, line);
        EXPECT_EQ(line, want);
    }
    // The help window searches its first page for bracketed captions as plain text, so each must
    // stand there exactly as written, the "&" of "[&Exclude Last Run]" included.
    for (const char *caption : {"[Step Pause]", "[Syncopate]", "[Filter OFF]", "[AND Last Run]",
                                "[&Exclude Last Run]", "[Store Real Time]", "[Run List]"})
        EXPECT_NE(g.pages[0].find(caption), std::string::npos) << caption;
    // The cast matters where char is signed: a byte of 0xC3 would be negative there and would pass
    // a plain comparison with 128. The assert stops at the first bad byte instead of reporting
    // each one.
    for (char c : g.pages[0])
        ASSERT_LT(static_cast<unsigned char>(c), 128u) << "the guide is plain ASCII";
}

TEST(HelpGuide, MissingFileNamesItself)
{
    const HelpGuide g = readHelpFile("/nonexistent/help.txt");
    // A missing file is reported by the loaded flag and by page 1, which carries the path. The
    // result can be shown like any guide, with the other eleven pages empty.
    EXPECT_FALSE(g.loaded);
    EXPECT_NE(g.pages[0].find("/nonexistent/help.txt"), std::string::npos);
    for (size_t p = 1; p < 12; ++p)
        EXPECT_TRUE(g.pages[p].empty());
}

TEST(HelpGuide, PageCaptionsKeepTheirTrailingBlanks)
{
    // The trailing blanks are part of the captions and are compared too. "Fretboard" and "Mix"
    // have none.
    const Lines expect{"Getting Started   ", "Player   ", "Slicer / Repeater   ", "Keyboard   ", "Fretboard",
                       "Arps   ", "Chord/Scale List   ", "Export   ", "Midi In/Out   ", "Assembly   ",
                       "P. R. Grid   ", "Mix"};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(helpPageCaptions()[i], expect[i]);
}

// ---------------------------------------------------------------- instrument window rules

TEST(InstrumentRules, AllItemTexts)
{
    // The names are compared letter for letter, so the spelling here is the one the item table
    // must keep.
    const std::string list = "0 Acoustic Grand Piano, 1 Bright Acoustic Piano, 2 Electric Grand Piano, 3 Honky-tonk Piano, 4 Rhodes Piano, 5 Chorused Piano, 6 Harpsichord, 7 Clavinet, 8 Celesta, 9 Glockenspiel, 10 Music Box, 11 Vibraphone, 12 Marimba, 13 Xylophone, 14 Tubular Bells, 15 Dulcimer, 16 Hammond Organ, 17 Percussive Organ, 18 Rock Organ, 19 Church Organ, 20 Reed Organ, 21 Accordian, 22 Harmonica, 23 Tango Accordian, 24 Acoustic Guitar (nylon), 25 Acoustic Guitar (steel), 26 Electric Guitar (jazz), 27 Electric Guitar (clean), 28 Electric Guitar (muted), 29 Overdriven Guitar, 30 Distortion Guitar, 31 Guitar Harmonics, 32 Acoustic Bass, 33 Electric Bass (finger), 34 Electric Bass (pick), 35 Fretless Bass, 36 Slap Bass 1, 37 Slap Bass 2, 38 Synth Bass 1, 39 Synth Bass 2, 40 Violin, 41 Viola, 42 Cello, 43 Contrabass, 44 Tremolo Strings, 45 Pizzicato Strings, 46 Orchestral Harp, 47 Timpani, 48 String Ensemble 1, 49 String Ensemble 2, 50 Synth Strings 1, 51 Synth Strings 2, 52 Choir Aahs, 53 Voice Oohs, 54 Synth Voice, 55 Orchestral Hit, 56 Trumpet, 57 Trombone, 58 Tuba, 59 Muted Trumpet, 60 French Horn, 61 Brass Section, 62 Synth Brass 1, 63 Synth Brass 2, 64 Soprano Sax, 65 Alto Sax, 66 Tenor Sax, 67 Britone Sax, 68 Oboe, 69 English Horn, 70 Bassoon, 71 Clarinet, 72 Piccolo, 73 Flute, 74 Recorder, 75 Pan Flute, 76 Bottle Blow, 77 Shakahachi, 78 Whistle, 79 Ocarina, 80 Lead1 (square), 81 Lead2 (sawtooth), 82 Lead3 (calliope lead), 83 Lead4 (chiff lead), 84 Lead5 (charange), 85 Lead6 (voice), 86 Lead7 (fifths), 87 Lead8 (bass+lead), 88 Pad1 (new age), 89 Pad2 (warm), 90 Pad3 (polysynth), 91 Pad4 (choir), 92 Pad5 (bowed), 93 Pad6 (metallic), 94 Pad7 (halo), 95 Pad8 (sweep), 96 FX1 (rain), 97 FX2 (soundtrack), 98 FX3 (crystal), 99 FX4 (atmosphere), 100 FX5 (brightness), 101 FX6 (goblins), 102 FX7 (echoes), 103 FX8 (sci-fi), 104 Sitar, 105 Bango, 106 Shanisen, 107 Koto, 108 Kalimba, 109 Bagpipe, 110 Fiddle, 111 Shanai, 112 Tinkle Bell, 113 Agago, 114 Steel Drums, 115 Woodblock, 116 Taiko Drum, 117 Melodic Tom, 118 Synth Drum, 119 Reverse Cymbal, 120 Guitar Fret Noise, 121 Breath Noise, 122 Seashore, 123 Bird Tweet, 124 Telephone Ring, 125 Helicopter, 126 Applause, 127 Gunshot";
    // "N Name" entries separated by ", " before the next number.
    std::regex entry(R"((\d+) (.+?)(?:, (?=\d)|$))");
    int n = 0;
    // Each match takes the number and then the shortest name that ends at ", " before a digit, or
    // at the end of the list. The digit is looked at but not consumed, so it can begin the next
    // match.
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it, ++n) {
        const int i = std::stoi((*it)[1]);
        // The entries must count up from 0 without a gap. A wrongly split entry stops the test
        // here and does not shift the ones after it.
        ASSERT_EQ(i, n);
        // The item text has a comma and no blank between number and name, unlike the list above.
        EXPECT_EQ(instrumentItem(i), (*it)[1].str() + "," + (*it)[2].str());
    }
    // Without this count a pattern that matched nothing would pass, since the loop would not run.
    EXPECT_EQ(n, 128);
    EXPECT_EQ(instrumentItem(0), "0,Acoustic Grand Piano");
    EXPECT_EQ(instrumentItem(105), "105,Bango");
    // 127 is the last program; the number after it gives an empty text.
    EXPECT_EQ(instrumentItem(128), "");
}

TEST(InstrumentRules, TargetsOfEveryCaption)
{
    // The whole caption decides, so "Arp1 Alt Instrument" is not taken for Arp1. A target of 0
    // means that the caption writes no channel.
    const std::vector<std::pair<std::string, int>> cases{
        {"Keyboard Instrument", 1}, {"GuitarGraph Instrument", 2}, {"Arp1 Instrument", 3},
        {"Arp2 Instrument", 4},     {"Arp3 Instrument", 5},        {"List Instrument", 6},
        {"Arp1 Alt Instrument", 0}, {"Arp2 Alt Instrument", 0},    {"Arp3 Alt Instrument", 0},
        {"Player Instruments", 0},  {"Sequencer Instrument", 0},   {"Instrument", 0}};
    for (const auto &[caption, target] : cases)
        EXPECT_EQ(instrumentTarget(caption), target) << caption;
}

TEST(InstrumentRules, ChoiceAndItsUndoRedo)
{
    ProgramArray ar, undo2, temp;
    // Channels are indexed from 1 to 16, and -1 stands for a channel without a program.
    for (int c = 1; c <= 16; ++c)
        ar[c] = undo2[c] = temp[c] = -1;
    // A choice returns the messages to send as pairs of program and channel. It also moves the old
    // program into the undo array, which here receives -1.
    EXPECT_EQ(chooseProgram(ar, undo2, 25, 3), (std::vector<ProgramChange>{{25, 3}}));
    EXPECT_EQ(ar[3], 25);
    EXPECT_EQ(chooseProgram(ar, undo2, 40, 3), (std::vector<ProgramChange>{{40, 3}}));
    // One step back is kept: the second choice replaced the stored -1 with 25.
    EXPECT_EQ(undo2[3], 25);
    // Undo sends 25 again, a second press sends 40 again.
    EXPECT_EQ(undoPrograms(ar, undo2, temp), (std::vector<ProgramChange>{{25, 3}}));
    // Undo exchanges the channel's two entries, so 25 is current again and 40 waits in the undo
    // array. That is what makes the next press a redo.
    EXPECT_EQ(ar[3], 25);
    EXPECT_EQ(undoPrograms(ar, undo2, temp), (std::vector<ProgramChange>{{40, 3}}));
    EXPECT_EQ(ar[3], 40);
    // Channels whose undo entry holds no program are left alone.
    EXPECT_EQ(ar[1], -1);
}

TEST(InstrumentRules, SetAllToOpenedTakesOnlyProgramsOfTheFile)
{
    ProgramArray ar, arin, arundo, temp;
    for (int c = 1; c <= 16; ++c)
        ar[c] = arin[c] = arundo[c] = temp[c] = -1;
    // With no program in the opened set there is nothing to send, and the undo that follows has
    // nothing to give back.
    EXPECT_TRUE(setAllToOpened(ar, arin, arundo).empty());
    EXPECT_TRUE(undoPrograms(ar, arundo, temp).empty());
    ar[2] = 7;
    arin[1] = 0;
    arin[2] = 127;
    arin[5] = 128;  // no program
    // Programs run from 0 to 127, so 0 is a real choice and 128 is passed over. The changes come
    // out in channel order.
    EXPECT_EQ(setAllToOpened(ar, arin, arundo), (std::vector<ProgramChange>{{0, 1}, {127, 2}}));
    EXPECT_EQ(ar[5], -1);
    // Channel 2 had 7 before and gets it back. Channel 1 had none, so it is left out.
    EXPECT_EQ(undoPrograms(ar, arundo, temp), (std::vector<ProgramChange>{{7, 2}}));
    EXPECT_EQ(ar[1], 0);  // its undo entry held no program
}

// ---------------------------------------------------------------- instrument component stream

TEST(InstrumentStream, BankChangeBytesSurviveARoundTrip)
{
    TInstrument ins;
    ins.InstrumentName = "Wavetable";
    // The first byte is read back as the bank change type and the second as the controller. The
    // 250 shows that values above 127 survive as well.
    ins.fBankChangeRec.bytes = {bcControl, 32, 1, 2, 3, 250, 5, 6, 7};  // bytes 2..8 kept as they are
    // Two patches with different values, so that a mix-up of fields or of order shows in the
    // comparison.
    ins.patches.push_back({1, 25, "Steel", "bright", 2, 3, 100, ptPlucked});
    ins.patches.push_back({0, 0, "Piano", "", 0, 0, 127, ptAcousticPiano});
    const std::vector<uint8_t> stream = writeInstrument(ins);
    TInstrument back;
    ASSERT_TRUE(readInstrument(stream, back));
    EXPECT_EQ(back.InstrumentName, "Wavetable");
    EXPECT_EQ(back.fBankChangeRec.bytes, ins.fBankChangeRec.bytes);
    EXPECT_EQ(back.fBankChangeRec.bcType(), bcControl);
    EXPECT_EQ(back.fBankChangeRec.control(), 32);
    EXPECT_EQ(back.patches, ins.patches);
    // The record is one property named "BankChangeRec" holding its 9 bytes.
    const std::string s(stream.begin(), stream.end());
    const size_t at = s.find("BankChangeRec");
    ASSERT_NE(at, std::string::npos);
    // Skips the 13 characters of the name and the 1 + 4 bytes stored between it and the data. The
    // strings are built from iterators, so a zero byte would not end the comparison early.
    EXPECT_EQ(s.substr(at + 13 + 1 + 4, 9), std::string(ins.fBankChangeRec.bytes.begin(), ins.fBankChangeRec.bytes.end()));
}

TEST(InstrumentStream, DamagedStreamsLeaveTheInstrumentAlone)
{
    TInstrument ins;
    ins.InstrumentName = "A";
    // A patch is added so that the cuts below also fall inside the patch list, not just in the
    // instrument's own fields.
    ins.patches.push_back({});
    const std::vector<uint8_t> good = writeInstrument(ins);
    TInstrument target;
    target.InstrumentName = "untouched";
    // Tries each shorter length from 0 to one byte less than the whole, so there is no point at
    // which a truncated stream may be accepted.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readInstrument(part, target)) << "cut at " << cut;
    }
    std::vector<uint8_t> longer = good;
    // A single extra byte must be refused too: the reader has to end exactly at the end of the
    // stream.
    longer.push_back(0);
    EXPECT_FALSE(readInstrument(longer, target));
    // Checked once, after all the refused reads. A reader that filled the target as it went would
    // have changed the name by now.
    EXPECT_EQ(target.InstrumentName, "untouched");
}

// Named settings environments in the settings store.
#include "converter/GmNames.h"
#include "converter/ScorvexCli.h"
#include "converter/ScorvexSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace scorvex;

namespace {

// Builds one fixed set of options whose tab width, flags, measures and instrument differ from what
// a fresh ConvOptions stores, so a value lost on the way to the file or back shows as a mismatch.
// Calls give equal results, so tests use it both as the starting state and as the expected one.
ConvOptions changed()
{
    ConvOptions o;
    o.EventMask = 0x00F0F0F0u;
    o.TabWidth = 4;
    o.Options = OPT_SUMMARY | OPT_MUTESTUCK | OPT_NOWARNINGS;
    o.BeginMeasure = 2;
    o.EndMeasure = 9;
    o.Instrument = uint8_t(MidiGetInstrumentNum("GS Drum Sets"));
    o.Editor = "/usr/bin/gedit";
    o.LastTextFile = "/tmp/x.txt";
    return o;
}

} // namespace

// GoogleTest builds a new fixture for each test, so each test gets its own temporary directory and
// no environment leaks from one test into the next. QTemporaryDir deletes the directory with the
// fixture.
class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Gives just the path and creates nothing. Tests that open the store with QSettings directly
    // must use the same "store.ini" name to see the same data.
    std::string ini() const { return dir.filePath("store.ini").toStdString(); }
};

TEST_F(SettingsStore, SavedEnvironmentLoadsBackInANewStore)
{
    const ConvOptions saved = changed();
    // Without this check, an instrument name that is not found would leave both sides at
    // NO_INSTRUMENT, and the comparison after loading would prove nothing.
    ASSERT_NE(saved.Instrument, NO_INSTRUMENT);
    {
        // This store is destroyed before the second one is built on the same path, so the load
        // below cannot lean on anything kept in the first object.
        ScorvexSettings s(ini());
        ASSERT_TRUE(s.Save("abc", saved));
    }
    ScorvexSettings s(ini());
    ConvOptions o;
    // Filled in beforehand so that the check for an empty name shows Load clearing it, not a field
    // that was empty all along.
    o.LastTextFile = "/tmp/old.txt";
    ASSERT_TRUE(s.Load("abc", o));
    EXPECT_EQ(o.EventMask, saved.EventMask);
    EXPECT_EQ(o.TabWidth, saved.TabWidth);
    EXPECT_EQ(o.Options, saved.Options);
    EXPECT_EQ(o.BeginMeasure, saved.BeginMeasure);
    EXPECT_EQ(o.EndMeasure, saved.EndMeasure);
    EXPECT_EQ(o.Instrument, saved.Instrument);
    EXPECT_EQ(o.Editor, saved.Editor);
    EXPECT_TRUE(o.LastTextFile.empty()) << "loading forgets the last text file";

    // The stored values and their packing.
    QSettings raw(dir.filePath("store.ini"), QSettings::IniFormat);
    raw.beginGroup("Software/Scorvex/abc");
    EXPECT_EQ(raw.value("Event").toUInt(), 0x00F0F0F0u);
    // The low byte holds the tab width and the option flags start at bit 8, so both settings share
    // one number.
    EXPECT_EQ(raw.value("Opts").toUInt(), 4u | (uint32_t(OPT_SUMMARY | OPT_MUTESTUCK | OPT_NOWARNINGS) << 8));
    // Begin sits in the low 16 bits and end in the high 16: measures 2 and 9 give 0x00090002.
    EXPECT_EQ(raw.value("Times").toUInt(), 2u | (9u << 16));
    EXPECT_EQ(raw.value("Inst1").toString(), "GS Drum Sets");
    EXPECT_EQ(raw.value("Editr").toString(), "/usr/bin/gedit");
}

TEST_F(SettingsStore, SavingReplacesTheWholeEnvironment)
{
    ScorvexSettings s(ini());
    // This first save puts an "Inst1" key in the file. If the second save merged instead of
    // replacing, the old drum set would come back on the next load.
    ASSERT_TRUE(s.Save("1", changed()));
    ConvOptions plain;   // no instrument: "Inst1" is left out
    ASSERT_TRUE(s.Save("1", plain));
    QSettings raw(dir.filePath("store.ini"), QSettings::IniFormat);
    raw.beginGroup("Software/Scorvex/1");
    EXPECT_FALSE(raw.contains("Inst1"));
    EXPECT_EQ(raw.value("Opts").toUInt(), 8u);
    // Split as above, this is begin 0 and end 0xFFFF, the pair a fresh ConvOptions holds. The 8 in
    // "Opts" is likewise its tab width with no flag set.
    EXPECT_EQ(raw.value("Times").toUInt(), 0xFFFF0000u);
}

TEST_F(SettingsStore, LoadingTakesWhatIsThereAndKeepsTheRest)
{
    {
        QSettings raw(dir.filePath("store.ini"), QSettings::IniFormat);
        // 0x0205 unpacks to tab width 5 in the low byte and flag value 2 above it, which is the
        // OPT_OFFTOON expected below.
        raw.setValue("Software/Scorvex/7/Opts", 0x0205u);
        raw.setValue("Software/Scorvex/8/Opts", 99u);          // tab width 99 is no width
        raw.setValue("Software/Scorvex/8/Times", 5u | (3u << 16));   // end before begin
        raw.setValue("Software/Scorvex/8/Inst1", "No Such Instrument");
    }
    ScorvexSettings s(ini());
    // Starting from non-default values shows which fields Load leaves alone: environment 7 has no
    // "Event" or "Editr", so the mask and the editor must survive.
    ConvOptions o = changed();
    ASSERT_TRUE(s.Load("7", o));
    EXPECT_EQ(o.TabWidth, 5);
    EXPECT_EQ(o.Options, OPT_OFFTOON);
    EXPECT_EQ(o.EventMask, changed().EventMask);
    EXPECT_EQ(o.Editor, changed().Editor);

    // Loaded over the result of environment 7, so a stored value that is present but unusable must
    // replace what is there: width 99 turns 5 into 0, and the unknown instrument name clears the
    // drum set.
    ASSERT_TRUE(s.Load("8", o));
    EXPECT_EQ(o.TabWidth, 0);
    EXPECT_EQ(o.BeginMeasure, 5);
    // The result is neither the stored 3 nor the 9 that o held before the load.
    EXPECT_EQ(o.EndMeasure, 7) << "the end stays after the begin";
    EXPECT_EQ(o.Instrument, NO_INSTRUMENT);

    ConvOptions before = changed();
    // A successful load empties LastTextFile, so finding it still filled after the failed one
    // shows that Load gave up before changing o.
    ConvOptions o2 = before;
    EXPECT_FALSE(s.Load("9", o2));
    EXPECT_EQ(o2.LastTextFile, before.LastTextFile) << "a missing environment changes nothing";
    EXPECT_EQ(o2.Options, before.Options);
}

TEST_F(SettingsStore, ListAndRemove)
{
    ScorvexSettings s(ini());
    // Saved out of order on purpose: List returns names sorted by character code, digits first,
    // then capitals, then small letters.
    for (const char *n : {"2", "abc", "1", "Z9"})
        ASSERT_TRUE(s.Save(n, ConvOptions{}));
    {
        QSettings raw(dir.filePath("store.ini"), QSettings::IniFormat);
        // Written past Save, which refuses names this long. List drops the seven-character name
        // but keeps "five5", since its limit is five.
        raw.setValue("Software/Scorvex/toolong/Opts", 1u);
        raw.setValue("Software/Scorvex/five5/Opts", 1u);
    }
    EXPECT_EQ(s.List(), (std::vector<std::string>{"1", "2", "Z9", "abc", "five5"}));
    EXPECT_TRUE(s.Remove("abc"));
    EXPECT_EQ(s.List(), (std::vector<std::string>{"1", "2", "Z9", "five5"}));
}

TEST_F(SettingsStore, NamesThatAreNoEnvironmentAreRefused)
{
    ScorvexSettings s(ini());
    ASSERT_TRUE(s.Save("1", changed()));
    // Save stops at three characters, so "abcd" is refused here although "abc" is accepted
    // elsewhere. The second list starts at six because Load and Remove allow up to five.
    for (const char *bad : {"", "abcd", "a/b", "..", "a b", "x.y", "\\1"})
        EXPECT_FALSE(s.Save(bad, ConvOptions{})) << bad;
    // Names up to five characters can be listed, so they can be loaded and deleted.
    for (const char *bad : {"", "abcdef", "a/b", "..", "a b", "x.y", "\\1"}) {
        EXPECT_FALSE(s.Remove(bad)) << bad;
        ConvOptions o;
        EXPECT_FALSE(s.Load(bad, o)) << bad;
    }
    // Nothing else was touched: an empty name would have addressed every environment.
    EXPECT_EQ(s.List(), std::vector<std::string>{"1"});
    ConvOptions o;
    EXPECT_TRUE(s.Load("1", o));
}

TEST_F(SettingsStore, FailedSaveIsReported)
{
    // A plain file stands where the store path needs a directory, so the save fails whatever
    // rights the test runs with.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScorvexSettings s(dir.filePath("file/store.ini").toStdString());
    EXPECT_FALSE(s.Save("1", changed()));
}

TEST_F(SettingsStore, TheProgramWithoutWindowReadsTheStoreAsTheWindowProgramDoes)
{
    // Values as the settings store writes them, plain and in the forms it uses for odd
    // text; each environment loaded both ways must give the same settings.
    const QString file = dir.filePath("store.ini");
    {
        ScorvexSettings s(file.toStdString());
        ASSERT_TRUE(s.Save("abc", changed()));
        ConvOptions o = changed();
        // Commas, quotes, semicolons, equals signs, backslashes and non-ASCII letters are special
        // in an INI file, so both loaders must undo the escaping in the same way to get this text
        // back.
        o.Editor = "/opt/my editors/ed, \"the\" one;=@x\\y \u00e9";
        o.Instrument = uint8_t(MidiGetInstrumentNum("General MIDI"));
        ASSERT_TRUE(s.Save("1", o));
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("Software/Scorvex/7/Opts", 0x0205u);
        raw.setValue("Software/Scorvex/8/Opts", 99u);
        raw.setValue("Software/Scorvex/8/Times", 5u | (3u << 16));
        raw.setValue("Software/Scorvex/8/Inst1", "No Such Instrument");
        raw.setValue("Software/Scorvex/9/Event", "@at first");   // no number: ignored
        // QSettings gives a leading @ a meaning of its own and escapes it in plain text, so the
        // text must come back with one @.
        raw.setValue("Software/Scorvex/9/Editr", "@at first");
        // A list is written as comma-separated values. The test does not fix what a list or a
        // padded number should load as, just that both loaders agree.
        raw.setValue("Software/Scorvex/Q/Event", QStringList{"1", "2"});
        raw.setValue("Software/Scorvex/Q/Times", QString("  12  "));
        raw.setValue("Software/Scorvex/9/deeper/Opts", 1u);
    }
    // "none" was never stored, and "deeper" exists just as a group inside 9, so it must not be
    // found as an environment by one loader and missed by the other.
    for (const char *name : {"abc", "1", "7", "8", "9", "Q", "none", "deeper"}) {
        // Both start from the same values, so a key that one loader skips and the other takes
        // shows up as a difference, also when both report failure.
        ConvOptions viaStore = changed(), viaFile = changed();
        ScorvexSettings s(file.toStdString());
        const bool a = s.Load(name, viaStore);
        const bool b = LoadEnvironmentFiles({file.toStdString()}, name, viaFile);
        EXPECT_EQ(a, b) << name;
        EXPECT_EQ(viaFile.EventMask, viaStore.EventMask) << name;
        EXPECT_EQ(viaFile.TabWidth, viaStore.TabWidth) << name;
        EXPECT_EQ(viaFile.Options, viaStore.Options) << name;
        EXPECT_EQ(viaFile.BeginMeasure, viaStore.BeginMeasure) << name;
        EXPECT_EQ(viaFile.EndMeasure, viaStore.EndMeasure) << name;
        EXPECT_EQ(viaFile.Instrument, viaStore.Instrument) << name;
        EXPECT_EQ(viaFile.Editor, viaStore.Editor) << name;
        EXPECT_EQ(viaFile.LastTextFile, viaStore.LastTextFile) << name;
    }
    // Later files are searched for what earlier ones lack.
    {
        QSettings other(dir.filePath("other.ini"), QSettings::IniFormat);
        other.setValue("Software/Scorvex/abc/Opts", 0x0103u);
        other.setValue("Software/Scorvex/abc/Event", 5u);
        other.setValue("Software/Scorvex/x/Event", 6u);
    }
    ConvOptions o;
    ASSERT_TRUE(LoadEnvironmentFiles({file.toStdString(), dir.filePath("other.ini").toStdString()}, "abc", o));
    // Both files hold an "Event" for abc. The first file wins, so the mask is 0x00F0F0F0 and not
    // 5, while x is found just in the second.
    EXPECT_EQ(o.EventMask, changed().EventMask);
    ASSERT_TRUE(LoadEnvironmentFiles({file.toStdString(), dir.filePath("other.ini").toStdString()}, "x", o));
    EXPECT_EQ(o.EventMask, 6u);
}

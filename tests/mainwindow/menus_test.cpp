// The main window's radio menu groups: each click ticks its item through the item's handler,
// so a handler that fails before ticking leaves the group as it was.
#include "mainwindow/form_fixture.h"

#include "midi/MidiIn.h"
#include "midi/layout.h"

#include <vector>

namespace {

class RadioMenus : public MainWindowTest {
protected:
    static std::vector<bool> ticks(const std::vector<TMenuItem *> &group)
    {
        std::vector<bool> out;
        for (TMenuItem *m : group)
            out.push_back(m->Checked());
        return out;
    }
    // Clicking each item in turn leaves exactly that item ticked.
    static void clickEach(const std::vector<TMenuItem *> &group)
    {
        for (size_t i = 0; i < group.size(); ++i) {
            group[i]->Click();
            std::vector<bool> want(group.size(), false);
            want[i] = true;
            EXPECT_EQ(ticks(group), want) << group[i]->Caption();
        }
    }
    void TearDown() override
    {
        mem->clearFailures();
        try {
            f().MidiInput1->Stop();
            f().MidiInput1->Close();
        } catch (const EMidiInputError &) {
        }
        mem->setInputDevices({"Memory In 0"});
        f().Default->Click();
        // Back to the start state: no input chosen, following not yet available.
        for (int d = 0; d <= 20; ++d)
            f().midiInItems[d]->setChecked(false);
        f().Defain->setEnabled(false);
        LayoutForm->mididevin = -1;
        MainWindowTest::TearDown();
    }
};

TEST_F(RadioMenus, EveryBuiltGroupTicksOneItem)
{
    clickEach({f().Sharps1, f().Flats1, f().Cal});
    clickEach({f().ByTypes, f().ByRoots1, f().ByNotes, f().ByNotes2});
    EXPECT_TRUE(f().allcomb);  // "By Notes 2" lists every combination
    f().ByTypes->Click();
    EXPECT_FALSE(f().allcomb);

    // "Midi Out": the mapper and the shown device items; the other menu is not touched.
    std::vector<TMenuItem *> out{f().Default};
    for (int d = 0; d <= 20 && f().midiOutItems[d]->Visible(); ++d)
        out.push_back(f().midiOutItems[d]);
    ASSERT_GE(out.size(), 3u);
    clickEach(out);
    EXPECT_EQ(LayoutForm->mididev, static_cast<int>(out.size()) - 2);
    for (int d = 0; d <= 20; ++d)
        EXPECT_FALSE(f().midiInItems[d]->Checked()) << d;

    mem->setInputDevices({"In 0", "In 1", "In 2"});
    f().PortMenuPopup();  // the menu opens: its items are the devices listed now
    clickEach({f().midiInItems[0], f().midiInItems[1], f().midiInItems[2]});
    EXPECT_EQ(f().MidiInput1->DeviceID(), 2);
}

TEST_F(RadioMenus, AMidiInChoiceThatFailsLeavesTheTickWhereItWas)
{
    mem->setInputDevices({"In 0", "In 1"});
    f().PortMenuPopup();  // the menu opens: its items are the devices listed now
    f().midiInItems[0]->Click();
    ASSERT_TRUE(f().midiInItems[0]->Checked());
    mem->setFailure(MidiOp::InputOpen, 1, midierr::Allocated);
    f().midiInItems[1]->Click();
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], MidiInErrorString(midierr::Allocated));
    EXPECT_TRUE(f().midiInItems[0]->Checked());
    EXPECT_FALSE(f().midiInItems[1]->Checked());
    EXPECT_EQ(f().MidiInput1->State(), misClosed);
    // What the handler did before the error stays: the device number was handed over.
    EXPECT_EQ(LayoutForm->mididevin, 1);
    mem->clearFailures();
    f().midiInItems[1]->Click();
    EXPECT_TRUE(f().midiInItems[1]->Checked());
    EXPECT_FALSE(f().midiInItems[0]->Checked());
}

}  // namespace

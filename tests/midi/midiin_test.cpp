/*
 * Checks MIDI input in layers: the ring buffer alone, then TMidiInput fed by an in-memory backend,
 * then the main window's menu items that choose a device and let incoming clock messages tick the
 * player. Bytes enter through mem->injectInput, wait in the component's queue, and leave either
 * through GetMidiEvent or, once processEvents runs, through the program's own handling. Tests that
 * count queued events on the main window's input therefore read them before calling processEvents.
 * An input has to be opened before it takes messages, and only one component at a time is given
 * the device.
 */
#include "common/ProgramFixture.h"

#include "editors/pianorollUnit.h"
#include "fretboard/Guitgraph.h"
#include "mainwindow/MainInputs.h"
#include "midi/MidiIn.h"
#include "midi/layout.h"
#include "player/PlayerUnit.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The queue alone: single producer, single consumer, fixed capacity.
TEST(CircularBuffer, FullQueueLosesTheNewItemAndRecoversAfterOneGet)
{
    TCircularBuffer q(4);
    // All four slots are usable: the fourth Put still succeeds and only the fifth is refused.
    for (uint32_t i = 1; i <= 4; ++i)
        EXPECT_TRUE(q.Put({i, i, nullptr}));
    // A full queue turns away the newest item and leaves the older ones alone, so 5 is missing
    // from the list read back below.
    EXPECT_FALSE(q.Put({5, 5, nullptr}));
    EXPECT_EQ(q.EventCount(), 4);
    TMidiBufferItem it;
    ASSERT_TRUE(q.Peek(it));
    EXPECT_EQ(it.data, 1u);
    q.Remove();
    // Removing 1 left 2, 3 and 4, so 6 takes the single freed slot and the queue is full again.
    EXPECT_TRUE(q.Put({6, 6, nullptr}));
    // Order survives the wrap.
    std::vector<uint32_t> got;
    // Peek copies the front item without taking it out, so without the Remove this loop would
    // never end. On an empty queue it returns false.
    while (q.Peek(it)) {
        got.push_back(it.data);
        q.Remove();
    }
    EXPECT_EQ(got, (std::vector<uint32_t>{2, 3, 4, 6}));
    q.Remove();  // removing from an empty queue changes nothing
    EXPECT_EQ(q.EventCount(), 0);
}

class MidiInput : public ProgramTest {
protected:
    TMidiInput &in() { return *Form1->MidiInput1; }
    // The device is chosen before opening because its number cannot be set on an open input. Open
    // and Start are separate steps, and tests that expect messages need both.
    void openDevice0()
    {
        in().ChangeDevice(0, false);
        in().Open();
        in().Start();
    }
    // GetMidiEvent hands each event over to the caller and returns null when the queue is empty.
    // The unique_ptr frees the events, including their sysex data if the event owns any, when the
    // test ends.
    std::vector<std::unique_ptr<TMyMidiEvent>> drain()
    {
        std::vector<std::unique_ptr<TMyMidiEvent>> out;
        while (TMyMidiEvent *e = in().GetMidiEvent())
            out.emplace_back(e);
        return out;
    }
    void TearDown() override
    {
        // A handler may refer to locals of a test body that has already ended, so it is cleared
        // before the base teardown runs.
        in().OnOverflow = nullptr;
        ProgramTest::TearDown();
    }
};

TEST_F(MidiInput, ClosedComponentGivesNoEvents)
{
    EXPECT_EQ(in().State(), misClosed);
    EXPECT_EQ(in().GetMidiEvent(), nullptr);
    EXPECT_EQ(in().MessageCount(), 0);
    // The return value tells whether an input took the message. With the component closed, none
    // does.
    EXPECT_FALSE(mem->injectInput({0x90, 60, 100}));
}

TEST_F(MidiInput, ShortMessagesArriveWithTheirBytes)
{
    openDevice0();
    ASSERT_TRUE(mem->injectInput({0x92, 61, 99}));
    ASSERT_TRUE(mem->injectInput({0x82, 61, 0}));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 2u);
    // MidiMessage keeps the whole status byte with its channel: 0x92 is a note-on (0x90) on the
    // third channel (2, counted from zero).
    EXPECT_EQ(ev[0]->MidiMessage, 0x92);
    EXPECT_EQ(ev[0]->Data1, 61);
    EXPECT_EQ(ev[0]->Data2, 99);
    EXPECT_EQ(ev[1]->MidiMessage, 0x82);
    EXPECT_EQ(ev[1]->Sysex, nullptr);
}

TEST_F(MidiInput, TimeCodeAndActiveSensingAreFilteredClockPasses)
{
    openDevice0();
    // 0xF1 is a time code quarter frame, 0xFE active sensing and 0xF8 the timing clock. With the
    // default filters only the last of the three is queued.
    mem->injectInput({0xF1, 0x10});
    mem->injectInput({0xFE});
    mem->injectInput({0xF8});
    auto ev = drain();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]->MidiMessage, 0xF8);
    // Without the filters both pass.
    in().setFilteredMessages(0);
    mem->injectInput({0xF1, 0x10});
    mem->injectInput({0xFE});
    EXPECT_EQ(drain().size(), 2u);
    in().setFilteredMessages(msgActiveSensing | msgMidiTimeCode);
    // Sysex-only drops every short message.
    in().setSysexOnly(true);
    // A note-on is not covered by the two filters just put back, so its absence can only come from
    // the sysex-only setting.
    mem->injectInput({0x90, 60, 1});
    EXPECT_EQ(drain().size(), 0u);
    in().setSysexOnly(false);
}

// A component that feeds no player (the main window's input drains or drops what arrives)
// keeps its queue until it is read.
TEST_F(MidiInput, Event2049IsLostWithAnOverflowAndOneDrainMakesRoom)
{
    ASSERT_EQ(in().State(), misClosed);
    TMidiInput other;
    int overflows = 0;
    // The count is compared only after processEvents, so it holds whether the handler is called at
    // once or from a posted notice.
    other.OnOverflow = [&](TMidiInput *) { ++overflows; };
    other.Open();
    other.Start();
    // The modulo keeps the note within the 0 to 127 range of a MIDI data byte; 2048 messages run
    // through it 16 times.
    for (int i = 0; i < 2048; ++i)
        ASSERT_TRUE(mem->injectInput({0x90, uint8_t(i % 128), 1}));
    EXPECT_EQ(other.MessageCount(), 2048);
    processEvents();
    EXPECT_EQ(overflows, 0);
    mem->injectInput({0x90, 1, 2});  // the 2049th
    EXPECT_EQ(other.MessageCount(), 2048);
    processEvents();
    EXPECT_EQ(overflows, 1);
    // Taking one event leaves 2047, so the next message brings the count back to 2048. The event
    // belongs to the caller, hence the delete.
    delete other.GetMidiEvent();
    mem->injectInput({0x91, 5, 6});
    EXPECT_EQ(other.MessageCount(), 2048);
    std::vector<std::unique_ptr<TMyMidiEvent>> ev;
    while (TMyMidiEvent *e = other.GetMidiEvent())
        ev.emplace_back(e);
    EXPECT_EQ(ev.back()->MidiMessage, 0x91) << "the event after the drain is queued again";
    EXPECT_EQ(ev.back()->Data2, 6);
    other.Stop();
    other.Close();
}

TEST_F(MidiInput, LongSysexArrivesAsOneEventPerBuffer)
{
    ASSERT_EQ(in().SysexBufferSize(), 4096);
    openDevice0();
    std::vector<uint8_t> sx{0xF0};
    // With the opening 0xF0 and the closing 0xF7 this makes 1 + 9998 + 1 = 10000 bytes, which fill
    // two buffers of 4096 and leave 1808 for a third.
    for (int i = 0; i < 9998; ++i)
        sx.push_back(uint8_t(i % 128));
    sx.push_back(0xF7);  // 10000 bytes
    ASSERT_TRUE(mem->injectInput(sx));
    auto ev = drain();
    ASSERT_EQ(ev.size(), 3u);
    std::vector<uint8_t> joined;
    for (auto &e : ev) {
        // Every piece is marked 0xF0, even those whose data starts in the middle of the message,
        // so a reader has to join the pieces in order to get the message back.
        EXPECT_EQ(e->MidiMessage, 0xF0);
        joined.insert(joined.end(), e->Sysex, e->Sysex + e->SysexLength);
    }
    EXPECT_EQ(ev[0]->SysexLength, 4096);
    EXPECT_EQ(ev[2]->SysexLength, 10000 - 2 * 4096);
    EXPECT_EQ(joined, sx);
    // The buffers went back to the device: the same message fits again.
    ASSERT_TRUE(mem->injectInput(sx));
    EXPECT_EQ(drain().size(), 3u);
}

TEST_F(MidiInput, ClosingDiscardsQueuedEventsAndReopeningStartsEmpty)
{
    openDevice0();
    mem->injectInput({0x90, 60, 1});
    in().Stop();
    in().Close();
    EXPECT_EQ(in().MessageCount(), 0);
    EXPECT_EQ(in().GetMidiEvent(), nullptr);
    // The count is checked again after reopening, since an event from the earlier session must not
    // turn up in the new one.
    in().Open();
    EXPECT_EQ(in().MessageCount(), 0);
}

TEST_F(MidiInput, OpeningAnOpenInputKeepsItRunningWithItsQueue)
{
    openDevice0();
    ASSERT_TRUE(mem->injectInput({0x90, 60, 1}));
    // A second Open neither throws nor clears the queue, and no new Start is needed: the earlier
    // note stays and the next one joins it.
    in().Open();
    EXPECT_EQ(in().State(), misOpen);
    EXPECT_EQ(in().MessageCount(), 1);
    ASSERT_TRUE(mem->injectInput({0x90, 62, 2}));
    EXPECT_EQ(drain().size(), 2u);
}

TEST_F(MidiInput, ChangeDeviceToTheCurrentDeviceDoesNothing)
{
    in().ChangeDevice(0, false);
    in().ChangeDevice(0, true);  // closed and the same device: stays closed
    EXPECT_EQ(in().State(), misClosed);
    openDevice0();
    in().ChangeDevice(0, false);
    EXPECT_EQ(in().State(), misOpen);
}

TEST_F(MidiInput, DeviceSettersRefuseWhileOpenAndCheckTheNumber)
{
    EXPECT_THROW(in().setDeviceID(7), EMidiInputError);
    // The check above already proves the throw; this block looks at the message text.
    try {
        in().setDeviceID(7);
    } catch (const EMidiInputError &e) {
        EXPECT_STREQ(e.what(), "Invalid device ID");
    }
    try {
        in().setProductName("Nowhere");
    } catch (const EMidiInputError &e) {
        EXPECT_STREQ(e.what(), "MIDI Input Device Nowhere not installed ");
    }
    openDevice0();
    // Even the number already in use is refused, because the open state decides and not whether
    // the value changes. FAIL catches the case where nothing is thrown.
    try {
        in().setDeviceID(0);
        FAIL();
    } catch (const EMidiInputError &e) {
        EXPECT_STREQ(e.what(), "Change to DeviceID while device was open");
    }
    EXPECT_THROW(in().setSysexBufferSize(100), EMidiInputError);
}

TEST_F(MidiInput, FollowingMidiClockRunsOneTickPerClockMessage)
{
    Form1->MidiInItemClick(0);
    ASSERT_TRUE(Form1->Defain->Enabled());
    ASSERT_EQ(in().State(), misOpen);
    mem->injectInput({0xF8});
    processEvents();
    EXPECT_EQ(in().MessageCount(), 0) << "not following and nothing stores: the event is dropped";

    // Following raises mainsfv by one and ending it takes that back, so the starting values are
    // kept for comparison at both switches.
    int16_t main0 = midiplayer->mainsfv, acc0 = midiplayer->accsfv, acc20 = midiplayer->acc2sfv,
            fret0 = GuitarGraph->mainsfv;
    Form1->Defain->Click();
    EXPECT_TRUE(Form1->Defain->Checked());
    // The program's own timer stops, as the incoming clock messages now give the ticks.
    EXPECT_FALSE(midiplayer->Timer1->Enabled());
    EXPECT_EQ(midiplayer->mainsfv, main0 + 1);
    EXPECT_EQ(GuitarGraph->mainsfv, fret0 + 1);
    EXPECT_TRUE(pianoroll->atnotesmi->Enabled());
    EXPECT_EQ(in().MessageCount(), 0) << "the restart empties the queue";

    int32_t ticks = midiplayer->mainsftim;
    midiplayer->dotimer = true;  // a play has started: the clock may tick the player
    mem->injectInput({0xF8});
    mem->injectInput({0xF8});
    processEvents();
    midiplayer->dotimer = false;
    EXPECT_EQ(midiplayer->mainsftim, ticks + 2);
    EXPECT_EQ(in().MessageCount(), 0);

    // A nonzero mask is planted here so that the check below can show that ending the following
    // clears it.
    midiplayer->midiinchans = 1u << 5;
    Form1->Defain->Click();
    EXPECT_FALSE(Form1->Defain->Checked());
    EXPECT_TRUE(midiplayer->Timer1->Enabled());
    EXPECT_EQ(midiplayer->mainsfv, main0);
    EXPECT_EQ(midiplayer->accsfv, acc0);
    EXPECT_EQ(midiplayer->acc2sfv, acc20);
    EXPECT_EQ(midiplayer->midiinchans, 0u);
    EXPECT_FALSE(pianoroll->atnotesmi->Enabled());
}

TEST_F(MidiInput, DivisorsAtOneStayOneWhenFollowingEnds)
{
    Form1->MidiInItemClick(0);
    midiplayer->accsfv = 1;
    Form1->Defain->Click();
    // Ending lowers a divisor by one, which from 1 would give 0. The value has to stop at 1
    // instead.
    midiplayer->accsfv = 1;  // set down while following
    Form1->Defain->Click();
    EXPECT_EQ(midiplayer->accsfv, 1);
}

// Every "Midi In" device item opens and starts its device and makes following available;
// following goes on across a change of device.
TEST_F(MidiInput, EveryDeviceItemOpensItsDeviceAndKeepsFollowing)
{
    std::vector<std::string> names;
    for (int i = 0; i < 19; ++i)
        names.push_back("In " + std::to_string(i));
    mem->setInputDevices(names);
    Form1->PortMenuPopup();  // the menu lists them as it opens
    // The order jumps up and down and includes both ends of the list, 0 and 18, and no device
    // follows itself, so each click is a real change.
    for (int d : {13, 2, 5, 0, 12, 18, 1}) {
        Form1->MidiInItemClick(d);
        EXPECT_EQ(in().DeviceID(), d);
        EXPECT_EQ(in().State(), misOpen) << d;
        EXPECT_TRUE(Form1->midiInItems[d]->Checked()) << d;
        EXPECT_TRUE(Form1->Defain->Enabled()) << d;
        EXPECT_EQ(LayoutForm->mididevin, d);
        EXPECT_TRUE(LayoutForm->mdevin);
        ASSERT_TRUE(mem->injectInput({0x90, 60, 1})) << d;
        delete in().GetMidiEvent();
    }
    // From here the device changes while following is on: the item must stay ticked and the
    // player's timer must stay off.
    Form1->Defain->Click();
    Form1->MidiInItemClick(3);
    EXPECT_TRUE(Form1->Defain->Checked());
    EXPECT_FALSE(midiplayer->Timer1->Enabled());
    Form1->MidiInItemClick(3);  // the same device again: still open
    EXPECT_EQ(in().State(), misOpen);
    Form1->Defain->Click();
    mem->setInputDevices({"Memory In 0"});
}

// A clock source connected to our input port from outside (a patchbay) stays connected through
// every device choice and the clock item's ticks: each clock it sends still ticks the player,
// the chosen device's notes arrive, and the device chosen before is no longer heard.
TEST_F(MidiInput, AnOutsideConnectionSurvivesDeviceChoicesAndTheClockItem)
{
    mem->setInputDevices({"Keys", "Pads"});
    Form1->PortMenuPopup();
    Form1->MidiInItemClick(0);
    // This link is made on the port itself and not through the menu, so choosing another device
    // must replace only the menu's own connection.
    ASSERT_TRUE(mem->connectInputPort("Sequencer:clock"));
    Form1->Defain->Click();
    ASSERT_TRUE(Form1->Defain->Checked());
    midiplayer->dotimer = true;
    // Each step names the device that must be heard after the action and the one that must no
    // longer be connected.
    struct Step {
        const char *what;
        std::function<void()> act;
        const char *chosen, *left;
    };
    // The middle step clicks twice, so following is on again at its end and the device is still
    // "Pads".
    const Step steps[] = {
        {"another device", [] { Form1->MidiInItemClick(1); }, "Pads", "Keys"},
        {"the clock item unticked and ticked", [] { Form1->Defain->Click(); Form1->Defain->Click(); }, "Pads", "Keys"},
        {"the first device again", [] { Form1->MidiInItemClick(0); }, "Keys", "Pads"},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        ASSERT_TRUE(Form1->Defain->Checked());
        // Read after the action, so that only the two clock messages below count towards the
        // difference.
        const int32_t ticks = midiplayer->mainsftim;
        EXPECT_TRUE(mem->injectInputFrom("Sequencer:clock", {0xF8}));
        EXPECT_TRUE(mem->injectInputFrom("Sequencer:clock", {0xF8}));
        processEvents();
        EXPECT_EQ(midiplayer->mainsftim, ticks + 2) << "the outside clock still ticks the player";
        // Active sensing is filtered out, so it tests the connection through the return value
        // without ticking the player or filling the queue.
        EXPECT_TRUE(mem->injectInputFrom(st.chosen, {0xFE}));
        EXPECT_FALSE(mem->injectInputFrom(st.left, {0xFE}));
        processEvents();
    }
    midiplayer->dotimer = false;
    Form1->Defain->Click();
    mem->setInputDevices({"Memory In 0"});
}

TEST_F(MidiInput, ADeviceThatCannotOpenIsReported)
{
    // The failure applies to opening whichever device is asked for, so the click runs its normal
    // path up to that call.
    mem->setFailure(MidiOp::InputOpen, MemoryBackend::AnyDevice, midierr::Allocated);
    Form1->PortMenuPopup();  // the menu opens: its items are the devices listed now
    Form1->MidiInItemClick(0);
    ASSERT_EQ(dlg->messages.size(), 1u);
    EXPECT_EQ(dlg->messages[0], MidiInErrorString(midierr::Allocated));
    EXPECT_EQ(in().State(), misClosed);
    EXPECT_EQ(in().Handle(), 0u);
}

TEST_F(MidiInput, DestroyingAnOpenStartedInputClosesTheDeviceFirst)
{
    ASSERT_EQ(in().State(), misClosed);  // the main window's own input leaves the device free
    auto other = std::make_unique<TMidiInput>();
    other->Open();
    other->Start();
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0};
    std::thread feeder([&] {
        const uint8_t on[] = {0x90, 60, 100};
        while (!stop.load())
            if (mem->injectInput(on, sizeof on))
                ++delivered;
    });
    // Waiting for 100 deliveries makes sure the feeder is really running when the component is
    // destroyed.
    while (delivered.load() < 100)
        std::this_thread::yield();
    other.reset();  // input keeps arriving while the component goes away
    // The device was closed: nothing is delivered into the freed queue any more.
    EXPECT_FALSE(mem->injectInput({0x90, 61, 100}));
    // The feeder uses the test's locals by reference, so it must be stopped and joined before they
    // go. The check above is an EXPECT because leaving early with the thread unjoined would end
    // the program.
    stop = true;
    feeder.join();
    processEvents();
    // And the device is free for the next component.
    TMidiInput again;
    EXPECT_NO_THROW(again.Open());
    EXPECT_EQ(again.State(), misOpen);
    EXPECT_EQ(again.Error(), 0);
}

TEST_F(MidiInput, ErrorHoldsTheLastDeviceResultSuccessIncluded)
{
    openDevice0();
    EXPECT_EQ(in().Error(), 0);
    mem->setFailure(MidiOp::InputStop, MemoryBackend::AnyDevice, midierr::NoMemory);
    // The failed Stop throws but can be repeated. Error is read right after each call, since the
    // next device call overwrites it.
    EXPECT_THROW(in().Stop(), EMidiInputError);
    EXPECT_EQ(in().Error(), midierr::NoMemory);
    mem->clearFailures();
    in().Stop();
    EXPECT_EQ(in().Error(), 0) << "a success after a failure";
    mem->setFailure(MidiOp::InputStart, MemoryBackend::AnyDevice, midierr::NoDriver);
    EXPECT_THROW(in().Start(), EMidiInputError);
    EXPECT_EQ(in().Error(), midierr::NoDriver);
    mem->clearFailures();
    // Close works even though the Start before it failed, and its success replaces the NoDriver
    // code with 0.
    in().Close();
    EXPECT_EQ(in().Error(), 0);
    mem->setFailure(MidiOp::InputOpen, MemoryBackend::AnyDevice, midierr::Allocated);
    EXPECT_THROW(in().Open(), EMidiInputError);
    EXPECT_EQ(in().Error(), midierr::Allocated);
    mem->clearFailures();
    in().Open();
    EXPECT_EQ(in().Error(), 0);
    in().Close();
}

/*
 * Receives MIDI input from the backend, queues it and passes it on through Qt's event loop. The
 * static callback filters each message, stores it in a ring buffer and posts a call to MidiInput,
 * which lets the player read the queue or empties it. Open sets up the queue, the callback
 * information and the sysex buffers; Start, Stop and Close do nothing unless the input is open.
 * Backend errors are kept in FError and mostly thrown as EMidiInputError.
 */
#include "midi/MidiIn.h"

#include "mainwindow/MainInputs.h"
#include "player/PlayerUnit.h"

#include <QObject>
#include <QMetaObject>
#include <cstring>

std::string MidiInErrorString(int error)
{
    std::string t = midiBackend().errorText(error);
    return t.empty() ? "Specified error number is out of range" : t;
}

// ---- queue

TCircularBuffer::TCircularBuffer(uint16_t capacity) : items(capacity ? capacity : 1) {}

// Works for one writing and one reading thread: Put alone moves pNextPut, Remove alone moves
// pNextGet, and count is the only value both sides change. When the buffer is full the new item is
// refused and the waiting ones are kept.
bool TCircularBuffer::Put(const TMidiBufferItem &item)
{
    if (count.load(std::memory_order_acquire) >= items.size())
        return false;
    items[pNextPut] = item;
    pNextPut = (pNextPut + 1) % items.size();
    // The release comes after the item is written, so a reader that sees the new count also sees
    // the whole item.
    count.fetch_add(1, std::memory_order_release);
    return true;
}

// Copies the oldest item without freeing its slot; the reader calls Remove once it has the copy,
// because after that Put may overwrite the slot.
bool TCircularBuffer::Peek(TMidiBufferItem &item) const
{
    if (count.load(std::memory_order_acquire) == 0)
        return false;
    item = items[pNextGet];
    return true;
}

void TCircularBuffer::Remove()
{
    if (count.load(std::memory_order_acquire) == 0)
        return;
    pNextGet = (pNextGet + 1) % items.size();
    count.fetch_sub(1, std::memory_order_release);
}

// The header points into this object's own vector and back at the object, so the object must not
// move. MidiHdrs holds it by unique_ptr, which keeps its address fixed while the list grows.
TMyMidiHdr::TMyMidiHdr(uint16_t size) : data(size)
{
    hdr.data = data.data();
    hdr.bufferLength = size;
    hdr.user = reinterpret_cast<uintptr_t>(this);
}

// ---- component

TMidiInput::TMidiInput()
{
    FState = misCreating;
    FSysexOnly = false;
    Handle_ = new QObject();
    if (DeviceCount() > 0) {
        try {
            setDeviceID(0);
        } catch (const EMidiInputError &) {
            // A device that cannot be read now is reported when the user picks it.
        }
    }
    FCapacity = 2048;
    FSysexBufferSize = 8192;
    FSysexBufferCount = 16;
    // No callback information exists yet, so this only stores the filter; Open copies it across.
    setFilteredMessages(msgActiveSensing | msgMidiTimeCode);
    FState = misClosed;
}

TMidiInput::~TMidiInput()
{
    // The device must be closed before the callback information and the buffers it writes
    // into are freed: Close works only on an open device, so it runs before the state changes.
    if (FMIDIHandle) {
        // An exception leaving a destructor would end the program. The two calls are guarded
        // separately so that a failed Stop does not prevent Close.
        try {
            Stop();
        } catch (const EMidiInputError &) {
        }
        try {
            Close();
        } catch (const EMidiInputError &) {
        }
    }
    FState = misDestroying;
    PCtlInfo.reset();
    // Posted calls capture this object; deleting their context object makes Qt discard those not
    // yet delivered.
    delete Handle_;
}

uint32_t TMidiInput::DeviceCount()
{
    int n = midiBackend().inputCount();
    FNumDevs = n > 0 ? static_cast<uint32_t>(n) : 0;
    return FNumDevs;
}

int TMidiInput::result(int err)
{
    FError = static_cast<uint16_t>(err);
    return err;
}

void TMidiInput::raise(int err)
{
    FError = static_cast<uint16_t>(err);
    throw EMidiInputError(MidiInErrorString(err));
}

void TMidiInput::setDeviceID(int32_t id)
{
    if (FState == misOpen)
        throw EMidiInputError("Change to DeviceID while device was open");
    if (id != -1 && (id < 0 || static_cast<uint32_t>(id) >= DeviceCount()))
        throw EMidiInputError("Invalid device ID");
    MidiCaps caps;
    // The capabilities are read before any device field changes, so a failure leaves the previous
    // choice in place.
    int err = result(midiBackend().inputCaps(id, caps));
    if (err)
        raise(err);
    FDeviceID = id;
    FProductName = caps.productName;
    FDriverVersion = caps.driverVersion;
    FMID = caps.manufacturerId;
    FPID = caps.productId;
    if (OnDeviceChanged)
        OnDeviceChanged(this);
}

// With several devices of the same name the first one is chosen; devices whose capabilities cannot
// be read are passed over.
void TMidiInput::setProductName(const std::string &name)
{
    if (FState == misOpen)
        throw EMidiInputError("Change to ProductName while device was open");
    uint32_t n = DeviceCount();
    for (uint32_t d = 0; d < n; ++d) {
        MidiCaps caps;
        if (midiBackend().inputCaps(static_cast<int>(d), caps) == 0 && caps.productName == name) {
            setDeviceID(static_cast<int32_t>(d));
            return;
        }
    }
    throw EMidiInputError("MIDI Input Device " + name + " not installed ");
}

// Returns true also when there is no name to look for. False leaves FDeviceID as it was, and Open
// then treats the device as missing.
bool TMidiInput::findByName()
{
    // Other programs' ports come and go, and the list's numbers move with them: the device is
    // the one with the chosen name. The chosen place is kept while the name there still
    // matches (two devices may share a name); elsewhere the first of that name is taken.
    if (FDeviceID < 0 || FProductName.empty())
        return true;
    MidiBackend &be = midiBackend();
    const int n = be.inputCount();
    MidiCaps caps;
    if (FDeviceID < n && be.inputCaps(FDeviceID, caps) == midierr::Ok && caps.productName == FProductName)
        return true;
    // If the chosen device moved from place 2 to place 1, FDeviceID becomes 1 here and the name
    // stays the same.
    for (int d = 0; d < n; ++d) {
        if (be.inputCaps(d, caps) == midierr::Ok && caps.productName == FProductName) {
            FDeviceID = d;
            return true;
        }
    }
    return false;
}

// Unlike setDeviceID, this does not check that the device exists and does not call
// OnDeviceChanged; Open looks the name up later.
void TMidiInput::choose(int32_t device, const std::string &name)
{
    if (FState == misOpen)
        throw EMidiInputError("Change to DeviceID while device was open");
    FDeviceID = device;
    FProductName = name;
}

std::string TMidiInput::missingText() const
{
    const std::string problem = midiBackend().systemProblem();
    if (!problem.empty())
        return problem;
    return "MIDI Input Device " + FMissing +
           " not installed : the input port stays open, and the device is connected to it when it is back.";
}

// The size is used when Open allocates the buffers. A size or count of 0 makes Open set up no
// sysex buffers at all.
void TMidiInput::setSysexBufferSize(uint16_t size)
{
    if (FState == misOpen)
        throw EMidiInputError("Change to SysexBufferSize while device was open");
    FSysexBufferSize = size;
}

void TMidiInput::setSysexBufferCount(uint16_t count)
{
    if (FState == misOpen)
        throw EMidiInputError("Change to SysexBufferCount while device was open");
    FSysexBufferCount = count;
}

// The callback reads its own copy of the flag, so updating PCtlInfo makes the change count while
// the input is open.
void TMidiInput::setSysexOnly(bool b)
{
    FSysexOnly = b;
    if (PCtlInfo)
        PCtlInfo->SysexOnly = b;
}

void TMidiInput::setFilteredMessages(TMidiMsgFilter f)
{
    FMsgFilter = f;
    if (PCtlInfo) {
        PCtlInfo->FilterMTC = (f & msgMidiTimeCode) != 0;
        PCtlInfo->FilterAS = (f & msgActiveSensing) != 0;
    }
}

void TMidiInput::freeBuffers()
{
    MidiBackend &be = midiBackend();
    for (auto &h : MidiHdrs)
        if (FMIDIHandle)
            be.unprepareSysexBuffer(FMIDIHandle, &h->hdr);
    MidiHdrs.clear();
}

void TMidiInput::Open()
{
    // Opening again would fail on the device and, in the clean-up, close the running input.
    if (FState == misOpen)
        return;
    MidiBackend &be = midiBackend();
    try {
        if (!PBuffer)
            PBuffer = std::make_unique<TCircularBuffer>(FCapacity);
        if (!PCtlInfo)
            PCtlInfo = std::make_unique<TMidiCtlInfo>();
        // The callback drops everything while this pointer is null, so it is set before the device
        // is opened.
        PCtlInfo->PBuffer = PBuffer.get();
        PCtlInfo->hWindow = this;
        setSysexOnly(FSysexOnly);  // the setters copy the settings into the callback information
        setFilteredMessages(FMsgFilter);
        // A chosen device that is not there leaves our port open alone, read as before (a
        // clock patched to it goes on); the device is connected once it appears.
        FMissing = findByName() ? std::string() : FProductName;
        MidiHandle h = 0;
        int err = result(be.openInput(FMissing.empty() ? FDeviceID : -1, &TMidiInput::callback, PCtlInfo.get(), h));
        if (err)
            raise(err);
        FMIDIHandle = h;
        // The defaults give 16 buffers of 8192 bytes, 131072 bytes in all. Each must be prepared
        // before it is handed to the device.
        if (FSysexBufferCount > 0 && FSysexBufferSize > 0) {
            for (int i = 0; i < FSysexBufferCount; ++i) {
                MidiHdrs.push_back(std::make_unique<TMyMidiHdr>(FSysexBufferSize));
                err = result(be.prepareSysexBuffer(FMIDIHandle, &MidiHdrs.back()->hdr));
                if (err)
                    raise(err);
            }
            for (auto &hd : MidiHdrs) {
                err = result(be.addSysexBuffer(FMIDIHandle, &hd->hdr));
                if (err)
                    raise(err);
            }
        }
    } catch (...) {
        // The device is closed before the buffers lent to it are freed. Buffers are created only
        // after the handle is set, so there are none to clear when opening itself failed.
        if (FMIDIHandle) {
            be.closeInput(FMIDIHandle);
            MidiHdrs.clear();
            FMIDIHandle = 0;
        }
        PBuffer.reset();
        if (PCtlInfo)
            PCtlInfo->PBuffer = nullptr;
        throw;
    }
    // Set only after every step has succeeded; after a failure the state is unchanged and Open can
    // be tried again.
    FState = misOpen;
    if (!FMissing.empty())
        be.awaitInput(FMissing);
}

// An exception does not always mean that the input is stopped: with a missing device the port is
// already running when the exception is thrown.
void TMidiInput::Start()
{
    if (FState != misOpen)
        return;
    int err = result(midiBackend().startInput(FMIDIHandle));
    if (err)
        raise(err);
    // Told once the port runs: only the chosen device's connection is missing.
    if (!FMissing.empty())
        throw EMidiInputError(missingText());
}

void TMidiInput::Stop()
{
    if (FState != misOpen)
        return;
    int err = result(midiBackend().stopInput(FMIDIHandle));
    if (err)
        raise(err);
}

void TMidiInput::Close()
{
    if (FState != misOpen)
        return;
    // Set first, so that MessageCount, GetMidiEvent and MidiInput stop using the queue, and the
    // input counts as closed even if a step below fails.
    FState = misClosed;
    MidiBackend &be = midiBackend();
    // The first error is remembered while the remaining steps still run. If the reset succeeds, an
    // unprepare fails and the close fails too, the unprepare error is the one thrown.
    int first = result(be.resetInput(FMIDIHandle));
    for (auto &h : MidiHdrs) {
        int err = result(be.unprepareSysexBuffer(FMIDIHandle, &h->hdr));
        if (!first)
            first = err;
    }
    int err = result(be.closeInput(FMIDIHandle));
    if (!first)
        first = err;
    // Whatever failed, the handle and the buffers are gone: the device delivers nothing more.
    MidiHdrs.clear();
    FMIDIHandle = 0;
    if (PCtlInfo)
        PCtlInfo->PBuffer = nullptr;
    PBuffer.reset();
    if (first)
        raise(first);
}

// The device can be changed only while closed, hence the order. Choosing the current device
// returns at once, even if the input is closed and opening was requested. An exception from Stop
// or Close leaves the old device chosen.
void TMidiInput::ChangeDevice(int32_t NewDeviceID, bool OpenAndStartAfterChange)
{
    if (NewDeviceID == FDeviceID)
        return;
    Stop();
    Close();
    setDeviceID(NewDeviceID);
    if (OpenAndStartAfterChange) {
        Open();
        Start();
    }
}

uint16_t TMidiInput::MessageCount() const
{
    return (FState == misOpen && PBuffer) ? PBuffer->EventCount() : 0;
}

// The caller owns the returned event and must delete it; nullptr means closed or empty.
TMyMidiEvent *TMidiInput::GetMidiEvent()
{
    if (FState != misOpen || !PBuffer)
        return nullptr;
    TMidiBufferItem item;
    if (!PBuffer->Peek(item))
        return nullptr;
    auto *ev = new TMyMidiEvent();
    ev->Time = item.timestamp;
    if (item.sysex) {
        MidiHdr *h = item.sysex;
        ev->MidiMessage = 0xF0;
        // The recorded length is limited to the buffer's size before copying, then to 65535 to fit
        // the 16-bit length field.
        uint32_t n = std::min(h->bytesRecorded, h->bufferLength);
        ev->SysexLength = static_cast<uint16_t>(std::min<uint32_t>(n, 0xFFFF));
        if (ev->SysexLength) {
            ev->Sysex = new uint8_t[ev->SysexLength];
            std::memcpy(ev->Sysex, h->data, ev->SysexLength);
            h->bytesRecorded = 0;
        }
        // The bytes are copied by now, so the slot is freed and the buffer goes back to the device
        // for the next sysex message. If that fails, the event is deleted and the error thrown,
        // and the message is gone from the queue.
        PBuffer->Remove();
        MidiBackend &be = midiBackend();
        int err = result(be.prepareSysexBuffer(FMIDIHandle, h));
        if (!err)
            err = result(be.addSysexBuffer(FMIDIHandle, h));
        if (err) {
            delete ev;
            raise(err);
        }
        return ev;
    }
    // A short message is packed with the status in the lowest byte: 0x643C90 gives status 0x90,
    // Data1 0x3C and Data2 0x64.
    ev->MidiMessage = static_cast<uint8_t>(item.data & 0xFF);
    ev->Data1 = static_cast<uint8_t>((item.data >> 8) & 0xFF);
    ev->Data2 = static_cast<uint8_t>((item.data >> 16) & 0xFF);
    PBuffer->Remove();
    return ev;
}

// Reading each event, rather than just resetting the queue, returns the sysex buffers to the
// device. An error while returning one is thrown from here.
void TMidiInput::FlushQueue()
{
    while (MessageCount() > 0)
        delete GetMidiEvent();
}

void TMidiInput::post(unsigned msg)
{
    // The two kinds have separate flags, so a pending queue call does not suppress an overflow
    // notice.
    std::atomic<bool> &pending = msg == MsgOverflow ? overflowPending : queuedPending;
    if (pending.exchange(true))
        return;  // one call on its way drains everything that is waiting
    // The call runs later on Handle_'s thread. Its flag is cleared before MidiInput works, so an
    // item arriving during the draining posts another call; cleared afterwards, that item could be
    // left waiting without one.
    QMetaObject::invokeMethod(
        Handle_, [this, msg] {
            (msg == MsgOverflow ? overflowPending : queuedPending).store(false);
            MidiInput(msg);
        },
        Qt::QueuedConnection);
}

void TMidiInput::MidiInput(unsigned msg)
{
    if (msg == MsgEventQueued) {
        // Only the main window's input feeds the player.
        if (FState != misOpen || MessageCount() == 0 || !Form1 || Form1->MidiInput1 != this || !midiplayer)
            return;
        // Storing, "Midi In Trig" and "Lp" arps take notes on the player's own timer too;
        // the player's entry decides what each event does.
        const bool taken = Form1->Defain->Checked() || midiplayer->startmidiin || midiplayer->midiintrig ||
                           midiplayer->lpmidiinarps;
        if (taken)
            midiplayer->Timer1midiinput();
        else
            FlushQueue();  // nobody listens: old notes must not sound or record later
    } else if (msg == MsgOverflow) {
        if (OnOverflow && FState == misOpen)
            OnOverflow(this);
    }
}

void TMidiInput::callback(MidiHandle, MidiInKind kind, void *user, uintptr_t param1, uint32_t param2)
{
    auto *info = static_cast<TMidiCtlInfo *>(user);
    // Close and a failed Open set PBuffer to null, and messages arriving then are ignored.
    if (!info || !info->PBuffer)
        return;
    TMidiBufferItem item;
    item.timestamp = param2;
    switch (kind) {
    case MidiInKind::Data: {
        uint8_t status = static_cast<uint8_t>(param1 & 0xFF);
        if (status == 0xF1 && info->FilterMTC)
            return;
        if (status == 0xFE && info->FilterAS)
            return;
        // Only short messages are dropped here; sysex data takes the other case and still passes.
        if (info->SysexOnly)
            return;
        item.data = static_cast<uint32_t>(param1);
        break;
    }
    // For long messages param1 is the address of the buffer header, not data. Failed ones are
    // queued too, so that GetMidiEvent hands their buffer back to the device.
    case MidiInKind::LongData:
    case MidiInKind::LongError:
        item.sysex = reinterpret_cast<MidiHdr *>(param1);
        break;
    default:
        return;
    }
    // The item must be in the queue before the call is posted, because MidiInput returns at once
    // when it finds the queue empty.
    if (info->PBuffer->Put(item))
        info->hWindow->post(MsgEventQueued);
    else
        info->hWindow->post(MsgOverflow);
}

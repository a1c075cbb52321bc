/*
 * Chooses a General MIDI program for each of sixteen channels, sends it out through LayoutForm,
 * and turns a TInstrument into a byte stream and back. The handlers leave the array work to
 * chooseProgram, setAllToOpened and undoPrograms; these change the arrays and return the program
 * changes, which send passes on. FormCreate has to run before the list is used, because it fills
 * the combo box whose item index serves as the program number. The stream code does not touch the
 * window: writeInstrument and readInstrument share one layout, so a change to one needs the
 * matching change in the other.
 */
#include "mainwindow/Instrument.h"

#include "mainwindow/ShellLinks.h"
#include "midi/ListParts.h"
#include "midi/layout.h"

#include <optional>

FormSlot<TInstrumentform> Instrumentform;

// ---------------------------------------------------------------- pure parts

namespace {
// General MIDI programs as this program has always spelled them.
const std::array<const char *, 128> gmNames{
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Rhodes Piano", "Chorused Piano", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel",
    "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Hammond Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordian",
    "Harmonica", "Tango Accordian", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)",
    "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass",
    "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1",
    "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
    "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs",
    "Synth Voice", "Orchestral Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax",
    "Tenor Sax", "Britone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute",
    "Recorder", "Pan Flute", "Bottle Blow", "Shakahachi", "Whistle", "Ocarina", "Lead1 (square)",
    "Lead2 (sawtooth)", "Lead3 (calliope lead)", "Lead4 (chiff lead)", "Lead5 (charange)",
    "Lead6 (voice)", "Lead7 (fifths)", "Lead8 (bass+lead)", "Pad1 (new age)", "Pad2 (warm)",
    "Pad3 (polysynth)", "Pad4 (choir)", "Pad5 (bowed)", "Pad6 (metallic)", "Pad7 (halo)",
    "Pad8 (sweep)", "FX1 (rain)", "FX2 (soundtrack)", "FX3 (crystal)", "FX4 (atmosphere)",
    "FX5 (brightness)", "FX6 (goblins)", "FX7 (echoes)", "FX8 (sci-fi)", "Sitar", "Bango",
    "Shanisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell", "Agago",
    "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter",
    "Applause", "Gunshot"};

bool isProgram(int v) { return v >= 0 && v <= 127; }
}  // namespace

std::string instrumentItem(int i)
{
    if (!isProgram(i))
        return "";
    return std::to_string(i) + "," + gmNames[static_cast<size_t>(i)];
}

// The window's caption decides whose channel it sets. The match is exact, and any other caption,
// such as the constructor's "Instrument", gives 0, which the callers take as no target.
int instrumentTarget(const std::string &caption)
{
    static const char *const captions[6] = {"Keyboard Instrument", "GuitarGraph Instrument",
                                            "Arp1 Instrument",     "Arp2 Instrument",
                                            "Arp3 Instrument",     "List Instrument"};
    for (int t = 0; t < 6; ++t)
        if (caption == captions[t])
            return t + 1;
    return 0;
}

std::vector<ProgramChange> chooseProgram(ProgramArray &ar, ProgramArray &arundo2, int program, int c)
{
    // The copy is taken before the checks, so a refused call renews the undo state too. With
    // channel 3 at 5, choosing 40 leaves 5 in arundo2[3] and 40 in ar[3] and returns the one
    // change {40, 3}.
    arundo2 = ar;
    if (c < 1 || c > 16 || !isProgram(program))
        return {};
    ar[c] = static_cast<int16_t>(program);
    return {{program, c}};
}

std::vector<ProgramChange> setAllToOpened(ProgramArray &ar, const ProgramArray &arin, ProgramArray &arundo)
{
    std::vector<ProgramChange> out;
    for (int c = 1; c <= 16; ++c) {
        // Saved for each channel, including those the opened set leaves alone, so the undo array
        // describes one moment. A -1 in arin changes and sends nothing.
        arundo[c] = ar[c];
        if (isProgram(arin[c])) {
            ar[c] = arin[c];
            out.push_back({arin[c], c});
        }
    }
    return out;
}

std::vector<ProgramChange> undoPrograms(ProgramArray &ar, ProgramArray &undo, ProgramArray &artemp)
{
    std::vector<ProgramChange> out;
    for (int c = 1; c <= 16; ++c) {
        // A channel that had no program before (-1) is skipped and keeps its present one, since no
        // program change could express none.
        const int16_t u = undo[c];
        if (!isProgram(u))
            continue;
        // Swaps the two arrays entry by entry, so a second undo brings the undone program back:
        // with ar[2] at 40 and undo[2] at 5, the first call gives 5 and 40, the second 40 and 5.
        // ar[c] has to be saved before it is overwritten.
        artemp[c] = ar[c];
        ar[c] = u;
        out.push_back({u, c});
        undo[c] = artemp[c];
    }
    return out;
}

// ---------------------------------------------------------------- the window

TInstrumentform::TInstrumentform()
{
    setName("Instrumentform");
    setCaption("Instrument");
    // -1 stands for no program in all five arrays, because 0 is already the first program.
    for (ProgramArray *a : {&ar, &arin, &arundo, &arundo2, &artemp})
        a->fill(-1);
    setHint("Save file will save soundfont instrument selected per channel.");
    setClientWidth(400);
    setClientHeight(150);
    InstrCombo = new TComboBox(this, "InstrCombo");
    InstrCombo->setStyle(csDropDownList);
    InstrCombo->setDropDownCount(24);
    InstrCombo->setBounds(10, 12, 250, 24);
    chanLabel = new TLabel(this, "chanLabel");
    chanLabel->setCaption("Channel");
    chanLabel->setBounds(272, 16, 56, 18);
    chanSpin = new TSpinEdit(this, "chanSpin");
    chanSpin->setBounds(330, 12, 58, 24);
    chanSpin->setMinValue(1);
    chanSpin->setMaxValue(16);
    chanSpin->setValue(1);
    instrLab = new TLabel(this, "instrLab");
    instrLab->setAutoSize(false);
    instrLab->setBounds(10, 44, 250, 18);
    undo2 = new TButton(this, "undo2");
    undo2->setCaption("Undo");
    undo2->setBounds(272, 42, 64, 26);
    undo2->setEnabled(false);
    setinstr = new TButton(this, "setinstr");
    setinstr->setCaption("Set All to Opened");
    setinstr->setHint("Applies the soundfonts that were saved to file and opened.");
    setinstr->setBounds(10, 76, 140, 27);
    setundo = new TButton(this, "setundo");
    setundo->setCaption("Undo");
    setundo->setBounds(156, 76, 64, 27);
    setundo->setEnabled(false);
    mdioffbut = new TButton(this, "mdioffbut");
    mdioffbut->setCaption("Midi Off");
    mdioffbut->setBounds(230, 76, 76, 27);
    okinstr = new TButton(this, "okinstr");
    okinstr->setCaption("OK");
    okinstr->setBounds(316, 76, 72, 27);
    useplayer = new TCheckBox(this, "useplayer");
    useplayer->setCaption("Use Player Chan Select");
    useplayer->setBounds(10, 116, 180, 20);
    useplayer->setVisible(false);
    useplayer->setEnabled(false);

    InstrCombo->OnClick = [this](TObject *s) { InstrComboClick(s); };
    InstrCombo->OnChange = [this](TObject *s) { InstrComboChange(s); };
    chanSpin->OnChange = [this](TObject *s) { chanSpinChange(s); };
    okinstr->OnClick = [this](TObject *s) { okinstrClick(s); };
    setinstr->OnClick = [this](TObject *s) { setinstrClick(s); };
    setundo->OnClick = [this](TObject *s) { setundoClick(s); };
    undo2->OnClick = [this](TObject *s) { undo2Click(s); };
    mdioffbut->OnClick = [this](TObject *s) { mdioffbutClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // The wheel does nothing here, with or without Shift.
    OnMouseWheelUp = [](TObject *, TShiftState, int, int, bool &) {};
    OnMouseWheelDown = [](TObject *, TShiftState, int, int, bool &) {};
}

void TInstrumentform::FormCreate()
{
    for (int c = 1; c <= 16; ++c)
        ar[c] = arin[c] = arundo[c] = arundo2[c] = artemp[c] = -1;
    // Cleared first so a second call does not double the items. They are added in program order,
    // which makes the item index the program number.
    InstrCombo->Items().Clear();
    for (int i = 0; i <= 127; ++i)
        InstrCombo->Items().Add(instrumentItem(i));
    InstrCombo->setItemIndex(0);
}

void TInstrumentform::send(const std::vector<ProgramChange> &changes)
{
    for (const ProgramChange &pc : changes)
        LayoutForm->cp(pc.program, pc.chan);
}

void TInstrumentform::FormShow(TObject *)
{
    if (isProgram(instrnum))
        InstrCombo->setItemIndex(instrnum);
}

void TInstrumentform::InstrComboClick(TObject *) { undo2->setEnabled(true); }

void TInstrumentform::InstrComboChange(TObject *)
{
    const int index = InstrCombo->ItemIndex();
    if (!isProgram(index))
        return;
    instrnum = static_cast<int16_t>(index);
    // chooseProgram drops a channel outside 1..16, but instrnum and the label still take the new
    // choice.
    send(chooseProgram(ar, arundo2, instrnum, chanSpin->Value()));
    instrLab->setCaption(instrumentItem(instrnum));
}

void TInstrumentform::chanSpinChange(TObject *)
{
    const int c = chanSpin->Value();
    // The target follows the spin box at once, not only on OK; 0 means the caption names no
    // target.
    if (const int target = instrumentTarget(Caption()))
        shelllink::setTargetChannel(target, c);
    // A channel outside 1..16 has no program.
    instrLab->setCaption(c >= 1 && c <= 16 && ar[c] >= 0 ? instrumentItem(ar[c]) : "");
}

void TInstrumentform::okinstrClick(TObject *)
{
    okins = true;
    // The targets keep no program of their own (nothing would read it): only the channel goes.
    if (const int target = instrumentTarget(Caption()))
        shelllink::setTargetChannel(target, chanSpin->Value());
    Close();
}

void TInstrumentform::setinstrClick(TObject *)
{
    send(setAllToOpened(ar, arin, arundo));
    setundo->setEnabled(true);
}

// The swap in undoPrograms makes this button work as undo and redo in turn, so it stays enabled.
// undo2Click does the same with the state before the last choice from the list.
void TInstrumentform::setundoClick(TObject *) { send(undoPrograms(ar, arundo, artemp)); }

void TInstrumentform::undo2Click(TObject *) { send(undoPrograms(ar, arundo2, artemp)); }

void TInstrumentform::mdioffbutClick(TObject *)
{
    LayoutForm->midiOutReset();
    // The players that hold notes while a pointer or key holds them forget none of them: what
    // they struck ends through their own records.
    PartNotes::endlistplayers();
}

// ---------------------------------------------------------------- component stream

namespace {
// Value kinds of the stream.
enum : uint8_t { vaNull = 0, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaIdent = 7, vaBinary = 10 };

// The position is the numeric value of TPatchType: the writer indexes with the enum and the reader
// casts the position back. The order must match the enum, and a name changed here is no longer
// recognised in streams written before.
const std::array<const char *, 17> patchTypeNames{
    "ptSynthPad", "ptAcousticPiano", "ptBrass", "ptElectricPiano", "ptMusicalEffect", "ptWoodwind",
    "ptStrings", "ptBass", "ptSynthComp", "ptSynthLead", "ptKeyboard", "ptPlucked", "ptOrgan",
    "ptPercussion", "ptChoir", "ptSoundEffects", "ptDrums"};

// Appends values to out in the layout Reader expects: a property is its name, a kind byte and the
// value. It checks no ranges, so keeping them is up to the caller.
class Writer {
public:
    std::vector<uint8_t> out;
    void byte(uint8_t b) { out.push_back(b); }
    void shortString(const std::string &s)
    {
        // The length has to fit in one byte, so longer texts are cut to 255 bytes without notice.
        const size_t n = std::min<size_t>(s.size(), 255);
        byte(static_cast<uint8_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void int32(int32_t v)
    {
        // Low byte first: 300 is 0x12C and becomes 2C 01 00 00. The cast to unsigned gives
        // negative values a defined bit pattern.
        for (int i = 0; i < 4; ++i)
            byte(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    }
    void intProp(const char *name, int v)
    {
        shortString(name);
        byte(vaInt32);
        int32(v);
    }
    void stringProp(const char *name, const std::string &v)
    {
        shortString(name);
        byte(vaString);
        shortString(v);
    }
    void identProp(const char *name, const std::string &v)
    {
        shortString(name);
        byte(vaIdent);
        shortString(v);
    }
    void binaryProp(const char *name, const uint8_t *data, size_t n)
    {
        shortString(name);
        byte(vaBinary);
        int32(static_cast<int32_t>(n));
        out.insert(out.end(), data, data + n);
    }
};

// Takes values off the front of a byte vector and returns false when bytes run out or a kind does
// not fit. A failed call may already have moved the position, so the caller has to give up the
// whole stream. Only a reference is kept, so the vector must outlive the reader.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t> &in) : in_(in) {}
    bool byte(uint8_t &b)
    {
        if (pos_ >= in_.size())
            return false;
        b = in_[pos_++];
        return true;
    }
    bool peek(uint8_t &b) const
    {
        if (pos_ >= in_.size())
            return false;
        b = in_[pos_];
        return true;
    }
    bool shortString(std::string &s)
    {
        uint8_t n = 0;
        // pos_ never passes the size, so the subtraction cannot wrap round. A length of 0 succeeds
        // with an empty text, which the callers use as the end of a property list.
        if (!byte(n) || in_.size() - pos_ < n)
            return false;
        s.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    bool int32(int32_t &v)
    {
        if (in_.size() - pos_ < 4)
            return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(in_[pos_ + static_cast<size_t>(i)]) << (8 * i);
        pos_ += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    // An integer value of any width.
    bool integer(int &v)
    {
        uint8_t kind = 0;
        if (!byte(kind))
            return false;
        if (kind == vaInt8) {
            uint8_t b = 0;
            if (!byte(b))
                return false;
            v = static_cast<int8_t>(b);
            return true;
        }
        if (kind == vaInt16) {
            uint8_t lo = 0, hi = 0;
            if (!byte(lo) || !byte(hi))
                return false;
            // Low byte first: 2C 01 gives 300, and FF FF gives -1 through the signed cast.
            v = static_cast<int16_t>(lo | (hi << 8));
            return true;
        }
        int32_t w = 0;
        if (kind != vaInt32 || !int32(w))
            return false;
        v = w;
        return true;
    }
    bool text(uint8_t want, std::string &s)
    {
        uint8_t kind = 0;
        return byte(kind) && kind == want && shortString(s);
    }
    bool binary(std::vector<uint8_t> &data)
    {
        uint8_t kind = 0;
        int32_t n = 0;
        // The test for a negative length has to come before the cast to size_t, which would turn
        // -1 into a huge number. The last test keeps the copy inside the vector and avoids a large
        // allocation for a false length.
        if (!byte(kind) || kind != vaBinary || !int32(n) || n < 0 || in_.size() - pos_ < static_cast<size_t>(n))
            return false;
        data.assign(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + static_cast<size_t>(n)));
        pos_ += static_cast<size_t>(n);
        return true;
    }
    bool atEnd() const { return pos_ == in_.size(); }

private:
    const std::vector<uint8_t> &in_;
    size_t pos_ = 0;
};

const char *const signature = "TPF0";

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Reads one patch from behind its class and object name to its closing zero. Properties may come
// in any order; one that is missing keeps the TPatch default and one that comes twice takes the
// last value. An unknown name, a wrong kind or a value out of range gives nullopt.
std::optional<TPatch> readPatch(Reader &r)
{
    TPatch p;
    std::string name;
    for (;;) {
        if (!r.shortString(name))
            return std::nullopt;
        if (name.empty())
            break;
        int v = 0;
        std::string s;
        if (name == "PatchName" || name == "Comment") {
            if (!r.text(vaString, s))
                return std::nullopt;
            (name == "PatchName" ? p.PatchName : p.Comment) = s;
        } else if (name == "PatchType") {
            if (!r.text(vaIdent, s))
                return std::nullopt;
            int found = -1;
            for (size_t i = 0; i < patchTypeNames.size(); ++i)
                if (s == patchTypeNames[i])
                    found = static_cast<int>(i);
            if (found < 0)
                return std::nullopt;
            p.PatchType = static_cast<TPatchType>(found);
        } else {
            if (!r.integer(v))
                return std::nullopt;
            // Name and range are tested together, so a known name with a bad value falls through
            // to the final else: BankNo 128 is refused like an unknown property. Channels run from
            // 0 to 15 here, not from 1 to 16 as in the window.
            if (name == "BankNo" && inRange(v, 0, 127))
                p.BankNo = v;
            else if (name == "PatchNo" && inRange(v, 0, 127))
                p.PatchNo = v;
            else if (name == "DefaultChannel" && inRange(v, 0, 15))
                p.DefaultChannel = v;
            else if (name == "MandatoryChannel" && inRange(v, 0, 15))
                p.MandatoryChannel = v;
            else if (name == "DefaultVolume" && inRange(v, 0, 127))
                p.DefaultVolume = v;
            else
                return std::nullopt;
        }
    }
    uint8_t end = 0;  // a patch owns nothing
    if (!r.byte(end) || end != vaNull)
        return std::nullopt;
    return p;
}
}  // namespace

// Layout: signature, class and object name, the properties up to a zero byte, the patches, and a
// closing zero. For readInstrument to accept the result, the patch values must lie in the ranges
// readPatch tests and PatchType inside patchTypeNames.
std::vector<uint8_t> writeInstrument(const TInstrument &ins)
{
    Writer w;
    for (const char *c = signature; *c; ++c)
        w.byte(static_cast<uint8_t>(*c));
    w.shortString("TInstrument");
    w.shortString("Instrument");
    w.stringProp("InstrumentName", ins.InstrumentName);
    w.binaryProp("BankChangeRec", ins.fBankChangeRec.bytes.data(), ins.fBankChangeRec.bytes.size());
    // A zero byte reads as a property name of length 0, which ends the list.
    w.byte(vaNull);
    for (size_t i = 0; i < ins.patches.size(); ++i) {
        const TPatch &p = ins.patches[i];
        w.shortString("TPatch");
        w.shortString("Patch" + std::to_string(i + 1));
        w.intProp("BankNo", p.BankNo);
        w.intProp("PatchNo", p.PatchNo);
        w.stringProp("PatchName", p.PatchName);
        w.stringProp("Comment", p.Comment);
        w.intProp("DefaultChannel", p.DefaultChannel);
        w.intProp("MandatoryChannel", p.MandatoryChannel);
        w.intProp("DefaultVolume", p.DefaultVolume);
        w.identProp("PatchType", patchTypeNames[p.PatchType]);
        // Two zeros: the first ends the properties, the second the patch's list of owned objects,
        // which is empty. readPatch expects both.
        w.byte(vaNull);
        w.byte(vaNull);
    }
    w.byte(vaNull);
    return w.out;
}

bool readInstrument(const std::vector<uint8_t> &stream, TInstrument &ins)
{
    Reader r(stream);
    for (const char *c = signature; *c; ++c) {
        uint8_t b = 0;
        if (!r.byte(b) || b != static_cast<uint8_t>(*c))
            return false;
    }
    std::string cls, name;
    if (!r.shortString(cls) || cls != "TInstrument" || !r.shortString(name))
        return false;
    // Filled apart from ins, so a failure halfway leaves the caller's instrument untouched.
    TInstrument got;
    for (;;) {
        std::string prop;
        if (!r.shortString(prop))
            return false;
        if (prop.empty())
            break;
        if (prop == "InstrumentName") {
            if (!r.text(vaString, got.InstrumentName))
                return false;
        } else if (prop == "BankChangeRec") {
            std::vector<uint8_t> data;
            // The copy below writes into a buffer of fixed size, so the length must match exactly.
            if (!r.binary(data) || data.size() != got.fBankChangeRec.bytes.size())
                return false;
            std::copy(data.begin(), data.end(), got.fBankChangeRec.bytes.begin());
        } else {
            return false;
        }
    }
    for (;;) {
        uint8_t next = 0;
        // Looks without consuming, because this byte is either the closing zero or the length of
        // the next class name, 6 for "TPatch".
        if (!r.peek(next))
            return false;
        if (next == vaNull) {
            r.byte(next);
            break;
        }
        if (!r.shortString(cls) || cls != "TPatch" || !r.shortString(name))
            return false;
        std::optional<TPatch> p = readPatch(r);
        if (!p)
            return false;
        got.patches.push_back(*p);
    }
    // Bytes left over after the closing zero make the whole stream invalid.
    if (!r.atEnd())
        return false;
    ins = std::move(got);
    return true;
}

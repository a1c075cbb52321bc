// Basic value types of the window layer: colours, shift states, font styles, rectangles,
// key codes, dialog results. Kept free of Qt so every window header can include it cheaply.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// Supplies the plain values that windows, dialogs and event handlers pass around, with the two
// outside classes only declared by name because they appear just as references, pointers or return
// types. A colour may stay symbolic until ColorToRGB or toQColor resolves it through a table in
// Types.cpp, so constants and table must keep the same order. Shift states, font styles and dialog
// buttons share one set template, whose last argument has to match how the enum is numbered.
// Several event signatures take reference parameters, through which a handler hands its answer
// back to the caller. The text conversions at the end report bad input by their result.
class QColor;
class TObject;

// ---------------------------------------------------------------------------------------------
// Colours: 0x00BBGGRR like the original program. System colours carry 0xFF in the top byte and
// the system colour index in the low byte; ColorToRGB resolves them to fixed plausible values.
using TColor = uint32_t;

// Plain colours have a zero top byte, so ColorToRGB returns them unchanged. Red is the low byte:
// clRed is 0x0000FF and clBlue 0xFF0000.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// Same value as clSilver, as clDkGray is the same as clGray, so the two names cannot be told apart
// at run time or both be cases of one switch.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// ColorToRGB compares the whole top byte with this. clBtnFace is 0xFF00000F, so it reads table
// entry 15 and gives 0xF0F0F0; an index above 30 gives black.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
// Index 25 has no name, but the table keeps a placeholder there so that entries 26 to 30 still
// line up.
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;
// The top byte is 0x1F, so this is not taken for a system colour. ColorToRGB makes it white, while
// toQColor makes it transparent.
constexpr TColor clNone = 0x1FFFFFFF;
// Resolves to the same table entry as clBtnFace. Without its own test in ColorToRGB, masking off
// the top byte would leave 0, which is black.
constexpr TColor clDefault = 0x20000000;

constexpr TColor RGBToColor(uint8_t r, uint8_t g, uint8_t b)
{
    // The top byte stays 0, so the result can never equal a system colour, clNone or clDefault.
    // Example: (0xA6, 0xCA, 0xF0) gives 0xF0CAA6, which is clSkyBlue.
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
// Resolves system colours, clNone and clDefault to plain 0x00BBGGRR values.
TColor ColorToRGB(TColor c);
// Tests clNone before resolving, since ColorToRGB would turn it into opaque white.
QColor toQColor(TColor c);
// Only an alpha of 0 becomes clNone; partial transparency is dropped. System colours do not
// survive a round trip: clBtnFace comes back as plain 0xF0F0F0.
TColor fromQColor(const QColor &c);

// ---------------------------------------------------------------------------------------------
enum TShiftFlag : uint8_t {
    // These are the bits themselves, so a new flag must be a power of two, and only 128 is still
    // free in the uint8_t set.
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};

// A set of flags, as the original library's `set of`. With `Ordinal` an element names a bit
// number (fsBold = 0 is bit 0); otherwise it is the bit itself (ssShift = 1).
template <class E, class Bits, bool Ordinal>
struct FlagSet {
    Bits bits = 0;
    // With Ordinal, fsUnderline = 2 becomes 1 << 2 = 4. The element number must be below the width
    // of Bits, or the cast drops the bit and the element vanishes.
    static constexpr Bits bit(E e)
    {
        if constexpr (Ordinal)
            return Bits(1u << e);
        else
            return Bits(e);
    }
    constexpr FlagSet() = default;
    // Deliberately usable as an implicit conversion: a single flag can be passed wherever a set is
    // expected.
    constexpr FlagSet(E e) : bits(bit(e)) {}
    constexpr FlagSet(std::initializer_list<E> l)
    {
        for (E e : l)
            bits |= bit(e);
    }
    constexpr bool has(E e) const { return (bits & bit(e)) != 0; }
    constexpr bool empty() const { return bits == 0; }
    constexpr FlagSet &add(E e) { bits |= bit(e); return *this; }
    // The complement is computed as int, so it is cast back to Bits. From {ssShift, ssCtrl} = 5,
    // removing ssShift gives 5 & 0xFE = 4; removing an absent element changes nothing.
    constexpr FlagSet &remove(E e) { bits &= Bits(~bit(e)); return *this; }
    constexpr FlagSet operator|(FlagSet o) const { FlagSet s; s.bits = Bits(bits | o.bits); return s; }
    constexpr FlagSet &operator|=(FlagSet o) { bits |= o.bits; return *this; }
    constexpr bool operator==(const FlagSet &o) const = default;
};

using TShiftState = FlagSet<TShiftFlag, uint8_t, false>;
// Without this, two bare flags would combine as integers, and an int does not convert to
// TShiftState. ssShift | ssCtrl gives a set with bits 5.
constexpr TShiftState operator|(TShiftFlag a, TShiftFlag b) { return TShiftState(a) | TShiftState(b); }

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// ---------------------------------------------------------------------------------------------
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

using TFontStyles = FlagSet<TFontStyle, uint8_t, true>;

// ---------------------------------------------------------------------------------------------
struct TPoint {
    int x = 0, y = 0;
    constexpr bool operator==(const TPoint &o) const = default;
};
constexpr TPoint Point(int x, int y) { return TPoint{x, y}; }

// Right and Bottom are exclusive, as in the original library.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Rect(0, 0, 10, 10) contains (9, 9) but not (10, 10), so adjoining rectangles never both
    // claim a point.
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    // Reversed edges count as empty too; Width and Height are not clamped and go negative there.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool operator==(const TRect &o) const = default;
};
constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
// Takes a position and a size where Rect takes four edges: Bounds(10, 20, 30, 40) is the rectangle
// 10, 20, 40, 60.
constexpr TRect Bounds(int l, int t, int w, int h) { return TRect{l, t, l + w, t + h}; }

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// ---------------------------------------------------------------------------------------------
// Dialog types, buttons and results.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// The values are bit numbers 0 to 11, which is why the set needs 16 bits. They are not the modal
// results: mbYes is 0 but mrYes is 6, so a button must be mapped to its result.
enum TMsgDlgBtn : uint16_t {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
using TMsgDlgButtons = FlagSet<TMsgDlgBtn, uint16_t, true>;
constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
// Bits 0, 1 and 3, so 0xB.
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

using TModalResult = int;
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;

// Flags and results of Application.MessageBox (the platform's message box values).
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
              MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
              MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
// The same numbers as mrOk to mrNo, so these results and modal results agree from 1 to 7.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// ---------------------------------------------------------------------------------------------
// Virtual key codes handed to OnKeyDown/OnKeyUp. Letters and digits are their upper-case ASCII.
constexpr uint16_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
                   VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
                   VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
                   VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                   VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                   VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
                   VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60,
                   VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63, VK_NUMPAD4 = 0x64,
                   VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67, VK_NUMPAD8 = 0x68,
                   VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
                   VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70,
                   VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
                   VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
                   VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_OEM_1 = 0xBA,
                   VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
                   VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
                   VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

// Menu short cuts: a key code plus these modifier bits.
using TShortCut = uint16_t;
// The modifiers sit above the low byte that holds the virtual key codes, so one 16-bit value
// carries both.
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
constexpr TShortCut ShortCut(uint16_t key, TShiftState s)
{
    // Mouse and double-click flags are ignored. Key 0x53 with Ctrl and Shift gives 0x53 | 0x4000 |
    // 0x2000 = 0x6053. A key of 0x2000 or more would run into the modifier bits.
    return TShortCut(key | (s.has(ssShift) ? scShift : 0) | (s.has(ssCtrl) ? scCtrl : 0) |
                     (s.has(ssAlt) ? scAlt : 0));
}

// Mouse cursors.
enum TCursor { crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
               crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
               crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crNo = -18,
               crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22 };

// ---------------------------------------------------------------------------------------------
// Event signatures. An empty std::function does nothing.
using TNotifyEvent = std::function<void(TObject *Sender)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject *Sender, uint16_t &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, char &Key)>;
using TMouseWheelEvent = std::function<void(TObject *Sender, TShiftState Shift, int WheelDelta, int X, int Y, bool &Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y, bool &Handled)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;
using TCanResizeEvent = std::function<void(TObject *Sender, int &NewWidth, int &NewHeight, bool &Resize)>;

// ---------------------------------------------------------------------------------------------
// Small conversions the program's code uses everywhere.
int StrToIntDef(const std::string &s, int def);
// A result of 0 may be a real zero or bad text; use TryStrToInt where that matters.
int StrToInt(const std::string &s);  // 0 when not a number (never throws)
// Accepts leading blanks, a sign, then decimal digits or hex after "$" or "0x": "-$10" gives -16.
// Trailing blanks, a lone prefix and out-of-range numbers fail, and value is then left untouched.
// The sum is kept in a long long and may reach INT_MAX + 1 before the sign is applied, so that
// "-2147483648" still passes.
bool TryStrToInt(const std::string &s, int &value);
std::string IntToStr(long long v);
// Strips control characters as well as blanks, from both ends. Bytes are compared as unsigned, so
// those of 0x80 and above are kept; text of blanks only gives an empty string.
std::string Trim(const std::string &s);
// Works byte by byte with the C library's current locale, so the length never changes and
// multi-byte characters are not converted as a whole.
std::string UpperCase(const std::string &s);
std::string LowerCase(const std::string &s);
// Compares lower-cased copies. Checking the sizes first skips that work and cannot miss a match,
// because lower-casing keeps the length.
bool SameText(const std::string &a, const std::string &b);

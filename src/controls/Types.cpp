#include "controls/Types.h"

#include <QColor>

#include <algorithm>
#include <cctype>
#include <climits>

namespace {
// Plausible values for the system colours (a classic light scheme).
constexpr TColor systemColors[31] = {
    0xC8C8C8,  // scroll bar
    0x000000,  // background (desktop)
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // app work space
    0xD77800,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // gray text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3D dark shadow
    0xE3E3E3,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0x000000,  // (unused)
    0xCC6600,  // hot light
    0xEAD1B9,  // gradient active caption
    0xF2E4D7,  // gradient inactive caption
    0xFF9933,  // menu highlight
    0xF0F0F0,  // menu bar
};
}

TColor ColorToRGB(TColor c)
{
    if ((c & 0xFF000000u) == clSystemColor) {
        unsigned i = c & 0xFFu;
        return i < 31 ? systemColors[i] : 0;
    }
    if (c == clNone)
        return clWhite;
    if (c == clDefault)
        return systemColors[15];
    return c & 0x00FFFFFFu;
}

QColor toQColor(TColor c)
{
    if (c == clNone)
        return QColor(Qt::transparent);
    TColor v = ColorToRGB(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor fromQColor(const QColor &c)
{
    if (c.alpha() == 0)
        return clNone;
    return RGBToColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

bool TryStrToInt(const std::string &s, int &value)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    long long v = 0;
    for (; i < n; ++i) {
        int d;
        char ch = s[i];
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > (long long)INT_MAX + 1)
            return false;
    }
    if (neg)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    value = int(v);
    return true;
}

int StrToIntDef(const std::string &s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int StrToInt(const std::string &s)
{
    return StrToIntDef(s, 0);
}

std::string IntToStr(long long v)
{
    return std::to_string(v);
}

std::string Trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

std::string UpperCase(const std::string &s)
{
    std::string r = s;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return r;
}

std::string LowerCase(const std::string &s)
{
    std::string r = s;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return r;
}

bool SameText(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

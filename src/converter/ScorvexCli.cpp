/*
 * Converts between MIDI and text without a window and gathers the stored settings this runs under.
 * RunWithoutWindow turns the arguments into a direction and a path, loads the settings into a
 * ConvOptions, then passes them to RunConversion, which reports through a message sink. Settings
 * go from INI files into a map of full keys, then a StoredValues, and ApplyStoredValues brings
 * them into range; this has to happen before the conversion, which takes the options as they
 * stand. StartWindowProgram instead replaces the process with the window program.
 */
#include "converter/ScorvexCli.h"

#include "converter/FileIo.h"
#include "converter/GmNames.h"
#include "converter/TextReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <dlfcn.h>
#include <unistd.h>

namespace scorvex {

// Arguments are joined with single spaces, so an unquoted "my song.mid" that the shell split in
// two becomes one path again. A leading ':' selects text to MIDI: ":a.txt" gives ToMidi with the
// path "a.txt". Blank input, or ':' alone, returns the CommandLine as constructed, with no path.
CommandLine ParseCommandLine(const std::vector<std::string> &args)
{
    std::string all;
    for (const std::string &a : args) {
        if (!all.empty())
            all += ' ';
        all += a;
    }
    std::string_view s = trim(all);
    // Quotes come off before the ':' test, so a colon inside them still selects the direction.
    // Text after the closing quote is dropped; without a closing quote the rest is kept.
    if (!s.empty() && s.front() == '"') {
        s.remove_prefix(1);
        const size_t q = s.find('"');
        if (q != std::string_view::npos)
            s = s.substr(0, q);
    }
    CommandLine cl;
    if (s.empty())
        return cl;
    if (s.front() == ':') {
        s.remove_prefix(1);
        if (s.empty())
            return cl;
        cl.What = CommandLine::ToMidi;
    } else {
        cl.What = CommandLine::ToText;
    }
    cl.Path = std::string(s);
    return cl;
}

bool NoDisplay()
{
    // Tested first, so an offscreen platform counts as no display even when DISPLAY is set.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string_view(platform).starts_with("offscreen"))
        return true;
#if defined(_WIN32) || defined(__APPLE__)
    return false;
#else
    const char *x = std::getenv("DISPLAY");
    const char *w = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset; either one with a value means there is a
    // display.
    return (!x || !*x) && (!w || !*w);
#endif
}

// ---------------------------------------------------------------------------------------------
namespace {

// The device layer's one entry: the name's length (0: no such device), the name in `buf`
// when it fits in `size`.
using DeviceNameFn = int (*)(unsigned port, char *buf, unsigned size);

DeviceNameFn deviceLayer()
{
    // The static runs the lookup once, and a failure is remembered too: a library added later is
    // not noticed until the next start. The library is never closed, because the returned pointer
    // leads into it.
    static const DeviceNameFn fn = []() -> DeviceNameFn {
        const std::string dir = ProgramFolder();
        if (dir.empty())
            return nullptr;
        void *lib = ::dlopen((dir + "/scorvex-devices.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        return reinterpret_cast<DeviceNameFn>(::dlsym(lib, "scorvex_output_device_name"));
    }();
    return fn;
}

} // namespace

std::optional<std::string> SystemOutputDeviceName(unsigned port)
{
    const DeviceNameFn fn = deviceLayer();
    if (!fn)
        return std::nullopt;
    // 256 bytes is a first guess. A larger returned length means the name did not fit, so the
    // buffer grows to that length and the call is repeated once.
    std::string name(256, '\0');
    int n = fn(port, name.data(), unsigned(name.size()));
    if (n > int(name.size())) {
        name.resize(size_t(n));
        n = fn(port, name.data(), unsigned(name.size()));
    }
    // Also rejects a name that grew again between the two calls, since the buffer then doesn't
    // hold it.
    if (n <= 0 || n > int(name.size()))
        return std::nullopt;
    name.resize(size_t(n));
    return name;
}

// Returns the converter's number, 0 for success. The sink may be empty and finalLine null; the
// closing message goes to whichever is present.
int RunConversion(Direction dir, const std::string &path, ConvOptions &opts, const MessageSink &sink,
                  std::string *finalLine)
{
    auto say = [&](const std::string &s) {
        if (sink)
            sink(s);
    };
    say(std::string(ConvMessageText(dir == Direction::ToText ? MSG_MAKING_TEXT : MSG_MAKING_MIDI)));
    int rc = 0;
    int line = 0;
    // Both refuse a file whose output would overwrite it (MSG_SAME_FILE).
    if (dir == Direction::ToText)
        rc = MidiToText(path, opts, SystemOutputDeviceName);
    else
        rc = TextToMidi(path, opts, sink, &line);
    // The line number is passed on for errors in text input; for MIDI input it stays 0.
    const std::string last = rc == 0 ? std::string(ConvMessageText(dir == Direction::ToText ? MSG_TEXT_OK : MSG_MIDI_OK))
                                     : ConversionErrorText(rc, line);
    say(last);
    if (finalLine)
        *finalLine = last;
    return rc;
}

// ---------------------------------------------------------------------------------------------
// The settings store is an INI file: sections of "key=value" lines, a key's folders joined by
// "\", odd characters of keys as "%XX" (or "%UXXXX"), values with "\" escapes and quotes, and
// an "@" before a value of a special kind.
namespace {

// Writes one to three bytes, enough for codes up to 0xFFFF, which the callers keep to. For example
// 0xE9 becomes C3 A9.
void appendUtf8(std::string &s, unsigned c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Turns a stored key into its full form with '/' between folders. "%20" becomes a space and
// "%U00E9" the UTF-8 for that code; a '%' without enough hex digits after it stays as it is.
std::string iniKey(std::string_view k)
{
    std::string out;
    for (size_t i = 0; i < k.size(); ++i) {
        const char c = k[i];
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 2 < k.size() && hexValue(k[i + 1]) >= 0 && hexValue(k[i + 2]) >= 0) {
            out += char(hexValue(k[i + 1]) * 16 + hexValue(k[i + 2]));
            i += 2;
        } else if (c == '%' && i + 5 < k.size() && k[i + 1] == 'U' && hexValue(k[i + 2]) >= 0 &&
                   hexValue(k[i + 3]) >= 0 && hexValue(k[i + 4]) >= 0 && hexValue(k[i + 5]) >= 0) {
            unsigned v = 0;
            for (int d = 2; d <= 5; ++d)
                v = v * 16 + unsigned(hexValue(k[i + size_t(d)]));
            appendUtf8(out, v);
            i += 5;
        } else {
            out += c;
        }
    }
    return out;
}

// A value as text; none for a list or a value of another kind.
std::optional<std::string> iniValue(std::string_view v)
{
    v = trim(v);
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            return std::nullopt;   // a list
        } else if (c == '\\' && i + 1 < v.size()) {
            const char e = v[++i];
            switch (e) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case 'x': {
                unsigned x = 0;
                // Takes as many hex digits as follow, not just two; the low 16 bits of the result
                // are kept.
                while (i + 1 < v.size() && hexValue(v[i + 1]) >= 0)
                    x = x * 16 + unsigned(hexValue(v[++i]));
                appendUtf8(out, x & 0xFFFF);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned o = unsigned(e - '0');
                    while (i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7')
                        o = o * 8 + unsigned(v[++i] - '0');
                    appendUtf8(out, o & 0xFFFF);
                } else {
                    out += e;   // \\ \" \' \? and anything else stand for themselves
                }
                break;
            }
        } else {
            out += c;
        }
    }
    // A leading "@@" stands for one real '@'. "@String(abc)" yields "abc", and any other '@' form
    // counts as not being text.
    if (!out.empty() && out[0] == '@') {
        if (out.starts_with("@@"))
            return out.substr(1);
        for (std::string_view kind : {"@String(", "@ByteArray("})
            if (out.starts_with(kind) && out.back() == ')')
                return out.substr(kind.size(), out.size() - kind.size() - 1);
        return std::nullopt;
    }
    return out;
}

// Every "key=value" of one file under its full key.
void readIni(const std::string &path, std::map<std::string, std::optional<std::string>> &values)
{
    // A file that can't be loaded adds nothing and is not reported, so missing settings files are
    // harmless here.
    FileBytes f;
    if (f.Load(path, uint64_t{16} << 20) != FileBytes::Ok)
        return;
    const std::string_view text(reinterpret_cast<const char *>(f.data()), f.size());
    std::string section;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string_view::npos)
            e = text.size();
        std::string_view l = trim(text.substr(p, e - p));
        p = e + 1;
        if (!l.empty() && l.back() == '\r')
            l = trim(l.substr(0, l.size() - 1));
        if (l.empty() || l[0] == ';' || l[0] == '#')
            continue;
        if (l[0] == '[') {
            const size_t close = l.find(']');
            // A header without ']' takes the rest of the line as its name. Keys under "General"
            // get no prefix, like those before the first header.
            section = iniKey(l.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            if (section == "General")
                section.clear();
            continue;
        }
        const size_t eq = l.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string key = iniKey(trim(l.substr(0, eq)));
        // "Scorvex\main\Opts" under [Software] is stored as "Software/Scorvex/main/Opts", however
        // the folders are split between header and key. A key repeated in one file keeps its last
        // value.
        values[section.empty() ? key : section + "/" + key] = iniValue(l.substr(eq + 1));
    }
}

std::optional<uint32_t> toUInt(const std::optional<std::string> &v)
{
    if (!v)
        return std::nullopt;
    const std::string_view s = trim(*v);
    // Ten digits at most keeps strtoull from overflowing; the range test below then refuses
    // 4294967296 and above. Signs are refused as non-digits.
    if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), isDigit))
        return std::nullopt;
    const uint64_t n = std::strtoull(std::string(s).c_str(), nullptr, 10);
    if (n > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(n);
}

std::string configHome()
{
    const char *x = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored and the default under HOME used instead.
    if (x && x[0] == '/')
        return x;
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/.config";
}

} // namespace

std::vector<std::string> UserSettingsFiles()
{
    // The program's own file, then the one for everything of its maker, the user's before the
    // system's.
    const std::string user = configHome();
    return {user + "/Scorvex/Scorvex.ini", user + "/Scorvex.ini", "/etc/xdg/Scorvex/Scorvex.ini",
            "/etc/xdg/Scorvex.ini"};
}

// Returns false, with opts untouched, when the name is malformed or no file holds a key directly
// in its group.
bool LoadEnvironmentFiles(const std::vector<std::string> &files, const std::string &name, ConvOptions &opts)
{
    // 1 to 5 letters or digits, as the environments listed.
    if (name.empty() || name.size() > 5 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    const std::string group = "Software/Scorvex/" + name + "/";
    std::map<std::string, std::optional<std::string>> values;
    // The first file that holds a key gives its value.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        std::map<std::string, std::optional<std::string>> one;
        readIni(*it, one);
        for (auto &[k, v] : one)
            values[k] = std::move(v);
    }
    // Null means the key is absent; a pointer to nullopt means it is present but not text. Editr
    // and Inst1 then become empty strings, while the numeric settings stay unset.
    auto get = [&](const char *key) -> const std::optional<std::string> * {
        const auto it = values.find(group + key);
        return it == values.end() ? nullptr : &it->second;
    };
    // Any key name counts here, not just those read below, but keys in deeper folders don't.
    const bool any = std::any_of(values.begin(), values.end(), [&](const auto &kv) {
        return kv.first.starts_with(group) && kv.first.find('/', group.size()) == std::string::npos;
    });
    if (!any)
        return false;
    StoredValues sv;
    if (auto v = get("Editr"))
        sv.Editor = v->value_or(std::string());
    if (auto v = get("Inst1"))
        sv.Instrument = v->value_or(std::string());
    if (auto v = get("Times"))
        sv.Times = toUInt(*v);
    if (auto v = get("Opts"))
        sv.Opts = toUInt(*v);
    if (auto v = get("Event"))
        sv.Event = toUInt(*v);
    ApplyStoredValues(sv, opts);
    return true;
}

// Values that are absent leave their option as it was, except LastTextFile, which is cleared on
// every call.
void ApplyStoredValues(const StoredValues &v, ConvOptions &opts)
{
    if (v.Editor)
        opts.Editor = *v.Editor;
    if (v.Instrument) {
        const unsigned n = MidiGetInstrumentNum(*v.Instrument);
        // The test comes before the cast, which would otherwise wrap large numbers into
        // valid-looking ones.
        opts.Instrument = n > 254 ? NO_INSTRUMENT : uint8_t(n);
    }
    if (v.Times) {
        // Low half is the first measure, high half the end. The cap of 65533 leaves room for begin
        // + 2 in 16 bits. With 0x00030005, begin is 5 and end 3, so end is raised to 7.
        opts.BeginMeasure = uint16_t(std::min<uint32_t>(*v.Times & 0xFFFF, 65533));
        opts.EndMeasure = uint16_t(*v.Times >> 16);
        if (opts.EndMeasure != NO_END_MEASURE && opts.EndMeasure <= opts.BeginMeasure + 1)
            opts.EndMeasure = uint16_t(opts.BeginMeasure + 2);
    }
    if (v.Opts) {
        // The low byte is the tab width, the next the option bits, and the upper half is ignored:
        // 0x0308 gives width 8 and options 3. Widths above 16 become 0.
        const uint8_t tab = uint8_t(*v.Opts & 0xFF);
        opts.TabWidth = tab > 16 ? 0 : tab;
        opts.Options = uint8_t(*v.Opts >> 8);
    }
    if (v.Event)
        opts.EventMask = *v.Event;
    opts.LastTextFile.clear();
}

// ---------------------------------------------------------------------------------------------
int RunWithoutWindow(int argc, char **argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const CommandLine cl = ParseCommandLine(args);
    if (cl.What == CommandLine::None) {
        std::fputs("Scorvexdesk: no display to show the window on.\n"
                   "Usage: scorvex file.mid    (MIDI file to text)\n"
                   "       scorvex :file.txt   (text to MIDI file)\n",
                   stderr);
        return 2;
    }
    ConvOptions opts;
    // The result is ignored on purpose: without stored settings the conversion runs with the
    // defaults.
    LoadEnvironmentFiles(UserSettingsFiles(), opts.EnvName, opts);
    const int rc = RunConversion(cl.What == CommandLine::ToText ? Direction::ToText : Direction::ToMidi, cl.Path,
                                 opts, [](const std::string &m) {
                                     std::fputs(m.c_str(), stderr);
                                     std::fputc('\n', stderr);
                                 });
    return rc == 0 ? 0 : 1;
}

void StartWindowProgram(char **argv)
{
    // On success execv doesn't return, so coming back from this function means the window program
    // did not start. An unknown program folder returns without a message. argv is passed on
    // unchanged and must end with a null pointer.
    const std::string dir = ProgramFolder();
    if (dir.empty())
        return;
    const std::string program = dir + "/scorvex-desk";
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Scorvexdesk: can't start %s: %s\n", program.c_str(), std::strerror(errno));
}

} // namespace scorvex

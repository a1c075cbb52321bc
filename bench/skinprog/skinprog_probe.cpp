// How long a skin change holds Player 1's loop, heard over JACK from the program as a musician
// runs it, and what every window looks like in every skin. Run by hand:
//   skinprog_probe PROGRAM [--windows=2,6,14] [--changes=6] [--cores=6,7] [--server-cores=C]
//                  [--xvfb-nice=N] [--perf] [--sched] [--play-perf] [--sweep[=S,S,...]] [--out=DIR]
// PROGRAM is the quorvantix binary as scripts/run builds it. The probe starts a private Xvfb (no
// window manager: none is installed here) and a private real-time JACK server (jackd -R, dummy
// driver), writes a song file holding a dense loop in slot 1 (a note every step, 97 steps a
// pass), and starts the program pinned to two cores with a fresh settings folder. The X and JACK
// servers run on --server-cores (by default the program's), the probe and its listener on the
// program's cores: beside a busy machine the program then shares its cores with what it needs
// only. Then, by XTest clicks and keys only, as a musician: File > Open, the song's path typed in
// the file dialog; View > Player and the other windows of the count through the View menu; the
// program's output port connected to the probe's JACK listener, which timestamps every note as its
// period handles it; the slot's play button. Each watch either changes the skin through Display > Skins (light
// and dark in turn: Air, Fluent Night, iOS4, Material Dark) or opens the same menus and leaves them
// with Escape (the floor). Watches of both kinds alternate; each spans from the first click on
// the menu bar to 2.5 s after the last click. Printed per window count: the largest gap between
// two steps heard (less the steps not heard between them), floor against changes.
// --perf records the program's GUI thread (perf record, dwarf stacks) through each watch, as
// perf-<windows>-<watch>.data in the probe's folder (<windows>.<turn> for a count given again);
// bench/skinprog/holds.py reads them.
// --sched records the scheduler on the program's cores and on those of the X and JACK servers
// (perf sched record -g, monotonic stamps) through each watch, as sched-<windows>-<watch>.data:
// `perf sched timehist` then says, for the gap each watch prints (its end on the same clock),
// whether the clock's thread slept (waiting for what, by its stack) or was ready but not run.
// The scheduling of every thread of the program, the JACK server and the listener is printed
// once the loop plays.
// --xvfb-nice=N starts the X server at that nice value: on a busy machine a starved X server holds
// the program's GUI thread (and its clock) whatever the program does.
// --play-perf records the program's GUI thread (perf record, dwarf stacks) and, with --sched, the
// scheduler, from before the play click to 1.5 s after it, as perf-<windows>-play.data and
// sched-<windows>-play.data; the gaps heard in the first 300 ms of play are printed, with the
// first note's time on the monotonic clock (holds.py --from=SECONDS reads from there).
// --sweep (after the watches of the last window count): every skin (or the skins numbered, 0 being
// "No Skin", in the order given) in turn through the menu, each
// program window raised and read from the root window with XGetImage, saved as
// DIR/<skin>/<window>.png (DIR defaults to /tmp/skinprog-shots).
// The menus are found on screen: the menu bar's titles are the clusters of ink along its text
// band, a popup's items the bands of ink down the popup (a separator, one line, is no item).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <zlib.h>

#include "../heard_ring.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;
using Clock = steady_clock;

namespace {

const char *const kServer = "quorvantix-skinprog";
constexpr int kSteps = 96;                // note-ons at steps 0..95; a pass plays steps 0..96
constexpr int kPass = kSteps + 1;
constexpr int kLowest = 30;               // step i sounds note kLowest + i
constexpr int kSkinAir = 1, kSkinFluentNight = 11, kSkinIOS4 = 14, kSkinMaterialDark = 18;
const char *const kSkinNames[28] = {"No Skin", "Air", "Aluminium", "Android OS", "AutumnSky", "Beijing", "Black Box",
                                    "Deep", "Deep Purple", "Elegant", "Emerald", "Fluent Night", "FM",
                                    "Office2007 Black", "iOS4", "iOS dark", "Lunar Base", "Neon Night",
                                    "Material Dark", "Moonlight", "Pulsar", "Sapphire", "SoapSky - Blue", "Steam",
                                    "Steam2", "Underwater", "Winter2011", "XPLuna"};
// The View menu's items, in order, and the windows they open.
enum ViewRow { ExportRecord, Mix, PianoRoll, Player, Player2, Keyboard, Fretboard, Assembly, AccSlice, Arp1, Arp2,
               Arp3, Arp1Alt, GeneralMidi, ViewRows };

double nowMs() { return duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }
void sleepMs(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

void stopAll();
void saveScreen(const std::string &path);

[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "probe: %s (the screen: /tmp/skinprog-fail.png)\n", why.c_str());
    saveScreen("/tmp/skinprog-fail.png");
    stopAll();
    std::exit(2);
}

// ------------------------------------------------------------------ processes

std::vector<pid_t> started;

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int keepFd = -1,
            const std::string &log = "")
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        if (keepFd >= 0)
            keepFd = dup2(keepFd, 100);
        if (!log.empty()) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (keepFd >= 0) {
            dup2(keepFd, 3);
            close(keepFd);
        }
        std::vector<char *> a;
        for (const std::string &s : argv)
            a.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    started.push_back(pid);
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        sleepMs(30);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void stopAll()
{
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        stop(*it);
    started.clear();
}

// ------------------------------------------------------------------ the listener

// A JACK client that keeps what it hears with the wall time its period is handled (a loaded
// dummy server drops periods, and its own frame clock then runs behind the wall).
class Ear {
public:
    Ear()
    {
        jack_set_error_function([](const char *) {});
        jack_set_info_function([](const char *) {});
        for (int i = 0; i < 200 && !client_; ++i) {
            jack_status_t st;
            client_ = jack_client_open("skinprog-ear", jack_options_t(JackNoStartServer | JackServerName), &st, kServer);
            if (!client_)
                sleepMs(50);
        }
        if (!client_)
            fail("the JACK server did not answer");
        port_ = jack_port_register(client_, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Ear::process, this);
        if (!port_ || jack_activate(client_) != 0)
            fail("the listener did not start");
    }
    ~Ear() { jack_client_close(client_); }
    // Connects every MIDI output port of other clients to the listener; true when one is.
    bool connectOutputs()
    {
        const char **ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        bool any = false;
        for (int i = 0; ports && ports[i]; ++i) {
            if (std::getenv("QV_PROBE_DEBUG"))
                std::fprintf(stderr, "port %s\n", ports[i]);
            if (std::strncmp(ports[i], "system:", 7) == 0)
                continue;
            const int r = jack_connect(client_, ports[i], jack_port_name(port_));
            any = any || r == 0 || r == EEXIST;
        }
        if (ports)
            jack_free(ports);
        return any;
    }
    std::vector<Heard> heard() const { return ring_.heard(); }
    size_t count() const { return ring_.count(); }

private:
    static int process(jack_nframes_t n, void *arg)
    {
        auto *self = static_cast<Ear *>(arg);
        self->ring_.take(self->port_, n);
        return 0;
    }
    jack_client_t *client_ = nullptr;
    jack_port_t *port_ = nullptr;
    HeardRing ring_{1 << 18};
};

// ------------------------------------------------------------------ the screen

Display *dpy = nullptr;
Window root;
int screenW = 0, screenH = 0;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

Image grab(Rect r)
{
    r.w = std::min(r.w, screenW - r.x);
    r.h = std::min(r.h, screenH - r.y);
    Image img;
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0)
        return img;
    XImage *xi = XGetImage(dpy, root, r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    if (!xi)
        return img;
    img.w = r.w;
    img.h = r.h;
    img.px.resize(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            img.px[size_t(y) * size_t(r.w) + size_t(x)] = uint32_t(XGetPixel(xi, x, y)) & 0xFFFFFF;
    XDestroyImage(xi);
    return img;
}

void savePng(const Image &img, const std::string &path)
{
    auto be32 = [](std::string &s, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto chunk = [&](std::string &out, const char *type, const std::string &data) {
        be32(out, uint32_t(data.size()));
        std::string td = std::string(type, 4) + data;
        out += td;
        be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(td.data()), uInt(td.size()))));
    };
    std::string raw;
    raw.reserve(size_t(img.h) * (size_t(img.w) * 3 + 1));
    for (int y = 0; y < img.h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < img.w; ++x) {
            const uint32_t p = img.at(x, y);
            raw.push_back(char(p >> 16));
            raw.push_back(char(p >> 8));
            raw.push_back(char(p));
        }
    }
    uLongf len = compressBound(uLong(raw.size()));
    std::string z(len, '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &len, reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 6);
    z.resize(len);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, uint32_t(img.w));
    be32(ihdr, uint32_t(img.h));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    std::ofstream(path, std::ios::binary) << out;
}

void saveScreen(const std::string &path)
{
    if (dpy)
        savePng(grab({0, 0, screenW, screenH}), path);
}

int diff(uint32_t a, uint32_t b)
{
    return std::abs(int(a >> 16 & 255) - int(b >> 16 & 255)) + std::abs(int(a >> 8 & 255) - int(b >> 8 & 255)) +
           std::abs(int(a & 255) - int(b & 255));
}

// The most frequent colour of row y between x0 and x1.
uint32_t rowGround(const Image &img, int y, int x0, int x1)
{
    std::map<uint32_t, int> n;
    for (int x = x0; x < x1; ++x)
        ++n[img.at(x, y)];
    return std::max_element(n.begin(), n.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
}

// Bands [first, last] of rows holding ink (pixels unlike their row's ground).
std::vector<std::pair<int, int>> inkRows(const Image &img, int margin)
{
    std::vector<std::pair<int, int>> bands;
    const int x0 = margin, x1 = img.w - margin;
    int start = -1;
    for (int y = 0; y <= img.h; ++y) {
        bool ink = false;
        if (y < img.h && x1 > x0) {
            const uint32_t g = rowGround(img, y, x0, x1);
            int n = 0;
            for (int x = x0; x < x1 && n < 2; ++x)
                n += diff(img.at(x, y), g) > 60;
            ink = n >= 2;
        }
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.emplace_back(start, y - 1);
            start = -1;
        }
    }
    return bands;
}

struct Win {
    Window id = 0;
    Rect r;
    bool popup = false;
};

std::vector<Win> viewable()
{
    std::vector<Win> out;
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &r, &parent, &kids, &n))
        return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && a.width > 4 && a.height > 4)
            out.push_back({kids[i], {a.x, a.y, a.width, a.height}, a.override_redirect != 0});
    }
    if (kids)
        XFree(kids);
    return out;  // bottom to top
}

std::string titleOf(Window w)
{
    char *name = nullptr;
    std::string s;
    if (XFetchName(dpy, w, &name) && name) {
        s = name;
        XFree(name);
    }
    return s;
}

void moveTo(int x, int y)
{
    XTestFakeMotionEvent(dpy, -1, x, y, 0);
    XSync(dpy, False);
}

void click(int x, int y)
{
    moveTo(x, y);
    sleepMs(30);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XSync(dpy, False);
    sleepMs(20);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XSync(dpy, False);
}

void key(KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, 0);
    XSync(dpy, False);
    sleepMs(8);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XSync(dpy, False);
    sleepMs(8);
}

void type(const std::string &text)
{
    for (char c : text) {
        KeySym s = c == '/' ? XK_slash : c == '.' ? XK_period : c == '-' ? XK_minus : XStringToKeysym(std::string(1, c).c_str());
        key(s);
    }
}

// Waits (at most `ms`) for a viewable window not in `before`, popup or not; the topmost.
bool waitNew(const std::set<Window> &before, bool popup, Win &found, int ms, int minH = 40)
{
    const double end = nowMs() + ms;
    while (nowMs() < end) {
        std::vector<Win> v = viewable();
        for (auto it = v.rbegin(); it != v.rend(); ++it)
            if (it->popup == popup && !before.count(it->id) && it->r.h >= minH) {
                found = *it;
                return true;
            }
        sleepMs(15);
    }
    return false;
}

std::set<Window> viewableIds()
{
    std::set<Window> s;
    for (const Win &w : viewable())
        s.insert(w.id);
    return s;
}

// The windows on screen (no popup): how many, and their titles.
std::string onScreen()
{
    int n = 0;
    std::string titles;
    for (const Win &w : viewable())
        if (!w.popup) {
            ++n;
            titles += (titles.empty() ? "" : ", ") + titleOf(w.id);
        }
    return std::to_string(n) + " windows (" + titles + ")";
}

// A popup's item bands once it is drawn (two reads alike).
std::vector<std::pair<int, int>> popupItems(const Win &p)
{
    std::vector<std::pair<int, int>> last;
    for (int i = 0; i < 60; ++i) {
        std::vector<std::pair<int, int>> rows;
        for (auto b : inkRows(grab(p.r), 3))
            if (b.second - b.first >= 4)
                rows.push_back(b);
        if (!rows.empty() && rows == last)
            return rows;
        last = rows;
        sleepMs(30);
    }
    return last;
}

// The menu bar titles of window `w`: x ranges of ink along the first band of text.
std::vector<std::pair<int, int>> barTitles(const Win &w, int &textY)
{
    const Image img = grab({w.r.x, w.r.y, w.r.w, std::min(w.r.h, 60)});
    const auto rows = inkRows(img, 2);
    if (rows.empty())
        return {};
    const auto [t0, t1] = rows.front();
    textY = (t0 + t1) / 2;
    std::vector<uint32_t> ground;
    for (int y = t0; y <= t1; ++y)
        ground.push_back(rowGround(img, y, 2, img.w - 2));
    std::vector<std::pair<int, int>> titles;
    int start = -1, lastInk = -100;
    for (int x = 2; x < img.w - 2; ++x) {
        bool ink = false;
        for (int y = t0; y <= t1 && !ink; ++y)
            ink = diff(img.at(x, y), ground[size_t(y - t0)]) > 60;
        if (ink) {
            if (start < 0 || x - lastInk > 8) {
                if (start >= 0)
                    titles.emplace_back(start, lastInk);
                start = x;
            }
            lastInk = x;
        }
    }
    if (start >= 0)
        titles.emplace_back(start, lastInk);
    return titles;
}

Win mainWin;
std::vector<Win> programWindows;  // opened by the probe, main window first

void refreshGeometry(Win &w)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, w.id, &a))
        w.r = {a.x, a.y, a.width, a.height};
}

// Opens title `index` of the main window's menu bar; the popup found.
bool openTitle(int index, Win &popup)
{
    XRaiseWindow(dpy, mainWin.id);
    XSync(dpy, False);
    refreshGeometry(mainWin);
    for (int attempt = 0; attempt < 20; ++attempt) {
        int textY = 0;
        const auto titles = barTitles(mainWin, textY);
        if (int(titles.size()) > index) {
            const std::set<Window> before = viewableIds();
            click(mainWin.r.x + (titles[size_t(index)].first + titles[size_t(index)].second) / 2, mainWin.r.y + textY);
            if (waitNew(before, true, popup, 2000))
                return true;
            key(XK_Escape);
        }
        sleepMs(100);
    }
    return false;
}

// Clicks item `row` of popup `p` (a submenu item opens its submenu, found in `sub` when asked).
bool clickItem(const Win &p, int row, int expectRows, Win *sub = nullptr)
{
    // A popup mapped may show what lay under it until it is drawn.
    auto rows = popupItems(p);
    for (int i = 0; i < 60 && int(rows.size()) != expectRows; ++i) {
        sleepMs(50);
        rows = popupItems(p);
    }
    if (int(rows.size()) != expectRows) {
        std::fprintf(stderr, "probe: a popup shows %zu items, %d expected\n", rows.size(), expectRows);
        savePng(grab(p.r), "/tmp/skinprog-popup.png");
        return false;
    }
    const std::set<Window> before = viewableIds();
    click(p.r.x + std::min(p.r.w / 3, 60), p.r.y + (rows[size_t(row)].first + rows[size_t(row)].second) / 2);
    if (sub)
        return waitNew(before, true, *sub, 2000);
    return true;
}

// ------------------------------------------------------------------ the song

void writeSong(const std::string &path)
{
    std::string s;
    auto line = [&](const std::string &l) { s += l + "\r\n"; };
    line("XXXX");
    line("FALSE");
    line("FALSE");
    line("0");
    for (int i = 0; i < 128; ++i)
        line("");
    line("");
    for (int i = 0; i < 64; ++i)
        line(std::string(72, '0'));
    line("0");  // slot 1
    line(std::to_string(kSteps));
    for (int i = 0; i < kSteps; ++i)
        for (int on = 1; on >= 0; --on) {
            const int note = kLowest + i, t = on ? i : i + 1;
            line(std::to_string(1 + t / 16) + " " + std::to_string(1 + t / 4 % 4) + " " + std::to_string(t % 4) + " " +
                 std::to_string(note % 12) + " " + std::to_string(note / 12) + " " + std::to_string(note) + " " +
                 std::to_string(t) + " 1 " + std::to_string(on) + " " + std::to_string(on ? 100 : 0));
        }
    line("1111");
    std::ofstream(path, std::ios::binary) << s;
}

// ------------------------------------------------------------------ the measure

struct Watch {
    bool change;
    const char *skin;
    double from, to;  // ms
    double clickAt;   // the last click, ms
};

struct GapResult {
    double gap = 0;
    double at = 0;  // when the gap ended, ms after the watch's last click
    double end = 0; // when the gap ended, on the monotonic clock (as perf -k CLOCK_MONOTONIC stamps), ms
    int notes = 0;
};

// The step period and, per watch, the largest gap between two steps heard less the steps not
// heard between them.
std::vector<GapResult> gaps(const std::vector<Heard> &heard, const std::vector<Watch> &watches, double &period)
{
    std::vector<std::pair<double, int>> ons;
    for (const Heard &h : heard)
        if ((h.status & 0xF0) == 0x90 && h.vel > 0 && h.note >= kLowest && h.note < kLowest + kSteps)
            ons.emplace_back(h.ms, h.note - kLowest);
    std::vector<double> one;
    for (size_t i = 1; i < ons.size(); ++i)
        if (ons[i].second == ons[i - 1].second + 1)
            one.push_back(ons[i].first - ons[i - 1].first);
    std::sort(one.begin(), one.end());
    period = one.empty() ? 44 : one[one.size() / 2];
    std::vector<GapResult> out(watches.size());
    for (size_t i = 1; i < ons.size(); ++i) {
        const double dt = ons[i].first - ons[i - 1].first;
        if (dt > 3000)
            continue;
        int d = ((ons[i].second - ons[i - 1].second) % kPass + kPass) % kPass;
        if (d == 0)
            d = kPass;
        const double g = dt - (d - 1) * period;
        for (size_t w = 0; w < watches.size(); ++w)
            if (ons[i].first >= watches[w].from && ons[i].first <= watches[w].to) {
                if (g > out[w].gap) {
                    out[w].gap = g;
                    out[w].at = ons[i].first - watches[w].clickAt;
                    out[w].end = ons[i].first;
                }
                ++out[w].notes;
            }
    }
    return out;
}

struct Options {
    std::string program;
    std::vector<int> counts{2, 6, 14};
    int changes = 6;
    std::string cores = "6,7";
    std::string serverCores;  // the X and JACK servers' cores; empty: the program's
    bool playPerf = false;    // perf record (and perf sched with --sched) through the start of play
    std::vector<int> sweepSkins;  // empty: every skin, No Skin last
    int xvfbNice = 0;  // --xvfb-nice=N: the X server's nice value (a busy machine starves it)
    bool sweep = false;
    bool perf = false;  // perf record on the program's GUI thread through each watch
    bool sched = false; // perf sched record on the program's cores through each watch
    std::string out = "/tmp/skinprog-shots";
};

// Display > Skins > `skin` (or, skin < 0, the same menus left with Escape).
bool displaySkin(int skin, int &skinsRow, int &displayRows)
{
    Win display, skins;
    if (!openTitle(3, display))
        return false;
    if (skinsRow < 0) {
        // Found once: the Display item that opens a submenu of every skin.
        const auto rows = popupItems(display);
        displayRows = int(rows.size());
        std::printf("the Display menu shows %d items\n", displayRows);
        for (int r = displayRows - 1; r >= 0 && skinsRow < 0; --r) {
            const std::set<Window> before = viewableIds();
            moveTo(display.r.x + std::min(display.r.w / 3, 60), display.r.y + (rows[size_t(r)].first + rows[size_t(r)].second) / 2);
            Win sub;
            if (waitNew(before, true, sub, 900))
                for (int i = 0; i < 20 && skinsRow < 0; ++i) {
                    if (popupItems(sub).size() == 28)
                        skinsRow = r;
                    sleepMs(50);
                }
        }
        if (skinsRow < 0)
            fail("no item of the Display menu opens the skins");
    }
    if (skin == -2) {  // finding the item only
        key(XK_Escape);
        key(XK_Escape);
        key(XK_Escape);
        return true;
    }
    if (!clickItem(display, skinsRow, displayRows, &skins))
        return false;
    if (skin < 0) {
        popupItems(skins);
        key(XK_Escape);
        key(XK_Escape);
        key(XK_Escape);
        return true;
    }
    return clickItem(skins, skin, 28);
}

// The window shows the same for 300 ms (at most `ms`).
void waitStill(const Win &w, int ms)
{
    const double end = nowMs() + ms;
    Image last = grab(w.r);
    double since = nowMs();
    while (nowMs() < end) {
        sleepMs(60);
        Image img = grab(w.r);
        if (img.px != last.px) {
            last = std::move(img);
            since = nowMs();
        } else if (nowMs() - since > 300) {
            return;
        }
    }
}

std::string fileName(std::string s)
{
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

void sweep(const Options &o, int &skinsRow, int &displayRows)
{
    // No Skin last: it closes windows.
    std::vector<int> order = o.sweepSkins;
    if (order.empty()) {
        for (int s = 1; s < 28; ++s)
            order.push_back(s);
        order.push_back(0);
    }
    for (int s : order) {
        if (!displaySkin(s, skinsRow, displayRows)) {
            std::printf("sweep: %s could not be chosen\n", kSkinNames[s]);
            continue;
        }
        sleepMs(400);
        const std::string dir = o.out + "/" + fileName(kSkinNames[s]);
        mkdir(o.out.c_str(), 0755);
        mkdir(dir.c_str(), 0755);
        int n = 0;
        std::vector<Win> v = viewable();
        for (const Win &w : v) {
            if (w.popup)
                continue;
            XRaiseWindow(dpy, w.id);
            XSync(dpy, False);
            waitStill(w, 3000);
            Win g = w;
            refreshGeometry(g);
            char name[256];
            std::snprintf(name, sizeof name, "%s/%02d-%s.png", dir.c_str(), n++, fileName(titleOf(w.id)).c_str());
            savePng(grab(g.r), name);
        }
        std::printf("sweep: %s: %d windows saved\n", kSkinNames[s], n);
        std::fflush(stdout);
    }
}

// A recorder runs from its start with its events off; they are turned on through its control
// fifo, and the recorder's answer says they are: what follows is recorded whatever its start-up
// cost (a program of many threads and libraries takes perf a second or more).
void enableRecorder(const std::string &ctl, const std::string &ack)
{
    int c = -1;
    for (int i = 0; i < 1500 && c < 0; ++i) {
        c = open(ctl.c_str(), O_WRONLY | O_NONBLOCK);
        if (c < 0)
            sleepMs(10);
    }
    const int a = open(ack.c_str(), O_RDONLY | O_NONBLOCK);
    if (c < 0 || a < 0 || write(c, "enable\n", 7) != 7)
        fail("a recorder did not start");
    pollfd p{a, POLLIN, 0};
    char buf[16];
    if (poll(&p, 1, 15000) != 1 || read(a, buf, sizeof buf) <= 0)
        fail("a recorder did not answer");
    close(c);
    close(a);
}

// Starts what the options ask to record (the GUI thread's samples when `samples`, the scheduler
// with --sched), files named after `name`, and returns once they record; the recorders' pids.
std::vector<pid_t> record(const Options &o, bool samples, pid_t program, const std::string &dir, const std::string &name)
{
    std::vector<pid_t> rec;
    auto start = [&](std::vector<std::string> argv, const std::string &kind) {
        const std::string ctl = dir + "/" + kind + "-" + name + ".ctl", ack = dir + "/" + kind + "-" + name + ".ack";
        unlink(ctl.c_str());
        unlink(ack.c_str());
        if (mkfifo(ctl.c_str(), 0600) != 0 || mkfifo(ack.c_str(), 0600) != 0)
            fail("cannot make the recorder's fifos");
        for (const std::string &a : {std::string("-D"), std::string("-1"), std::string("--control"), "fifo:" + ctl + "," + ack,
                                     std::string("-o"), dir + "/" + kind + "-" + name + ".data"})
            argv.push_back(a);
        rec.push_back(spawn(argv, {}, -1, dir + "/perf.log"));
        enableRecorder(ctl, ack);
    };
    if (samples)
        start({"perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-F", "2000", "--call-graph", "dwarf,32768", "-t",
               std::to_string(program)},
              "perf");
    // perf takes no core twice.
    const std::string cores = o.serverCores.empty() || o.serverCores == o.cores ? o.cores : o.serverCores + "," + o.cores;
    if (o.sched)
        start({"perf", "sched", "record", "-g", "-k", "CLOCK_MONOTONIC", "-C", cores}, "sched");
    return rec;
}

void stopRecording(const std::vector<pid_t> &rec)
{
    for (pid_t p : rec) {
        kill(p, SIGINT);
        waitpid(p, nullptr, 0);
        started.erase(std::find(started.begin(), started.end(), p));
    }
}

// The first moments of play as heard: when the first step sounded after the click, and every gap
// between steps in the 300 ms that follow it.
void firstMoments(const std::vector<Heard> &heard, size_t from, double clickAt, int count)
{
    std::vector<std::pair<double, int>> ons;
    for (size_t i = from; i < heard.size(); ++i)
        if ((heard[i].status & 0xF0) == 0x90 && heard[i].vel > 0 && heard[i].note >= kLowest && heard[i].note < kLowest + kSteps)
            ons.emplace_back(heard[i].ms, heard[i].note - kLowest);
    if (ons.empty())
        return;
    std::printf("windows %d: play: first step (%d) heard %.0f ms after the click, at %.3f s monotonic; steps in the "
                "first 300 ms:",
                count, ons[0].second, ons[0].first - clickAt, ons[0].first / 1000);
    double largest = 0;
    for (size_t i = 1; i < ons.size() && ons[i].first - ons[0].first <= 300; ++i) {
        const double g = ons[i].first - ons[i - 1].first;
        largest = std::max(largest, g);
        std::printf(" %d@+%.0f", ons[i].second, ons[i].first - ons[0].first);
    }
    std::printf("; largest gap %.1f ms\n", largest);
}

// `run` names the files of this count's run: the count, and its turn when a count is repeated.
void runCount(const Options &o, int count, const std::string &run, const std::string &dir)
{
    // A display number of the probe's own.
    const std::string display = ":147";
    const std::string servers = o.serverCores.empty() ? o.cores : o.serverCores;
    spawn({"nice", "-n", std::to_string(o.xvfbNice), "taskset", "-c", servers, "Xvfb", display, "-screen", "0", "2560x1600x24", "-nolisten", "tcp"}, {}, -1,
          dir + "/xvfb.log");
    const pid_t jackd = spawn({"taskset", "-c", servers, "jackd", "-n", kServer, "-R", "-d", "dummy", "-r", "48000", "-p", "128"},
          {"JACK_NO_AUDIO_RESERVATION=1"}, -1, dir + "/jackd.log");
    auto earOwned = std::make_unique<Ear>();
    Ear &ear = *earOwned;
    for (int i = 0; i < 200 && !dpy; ++i) {
        dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            sleepMs(50);
    }
    if (!dpy)
        fail("cannot open " + display);
    // A window may go between listing it and asking about it.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSetIOErrorHandler([](Display *) -> int { fail("the X server went away"); });
    root = DefaultRootWindow(dpy);
    screenW = DisplayWidth(dpy, 0);
    screenH = DisplayHeight(dpy, 0);
    const std::string song = dir + "/loop.sng";
    writeSong(song);
    // Settings of the count's own: each count starts from the same (a fresh) settings folder.
    const std::string config = dir + "/config-" + run;
    mkdir(config.c_str(), 0755);
    const pid_t program = spawn({"taskset", "-c", o.cores, o.program},
          {"DISPLAY=" + display, std::string("JACK_DEFAULT_SERVER=") + kServer, "JACK_NO_START_SERVER=1",
           "XDG_CONFIG_HOME=" + config},
          -1, dir + "/program.log");
    if (!waitNew({}, false, mainWin, 30000, 200))
        fail("the main window did not show");
    sleepMs(1500);
    // The windows the program opens later come at the top left: the main window goes to the
    // bottom right, where its menu bar stays clear of them (no window manager raises it on a click).
    refreshGeometry(mainWin);
    XMoveWindow(dpy, mainWin.id, screenW - mainWin.r.w - 20, screenH - mainWin.r.h - 20);
    XSync(dpy, False);
    sleepMs(500);
    refreshGeometry(mainWin);
    std::printf("windows %d: main window \"%s\" %dx%d on %s\n", count, titleOf(mainWin.id).c_str(), mainWin.r.w,
                mainWin.r.h, display.c_str());

    auto openView = [&](int row) {
        Win p, w;
        const std::set<Window> b = viewableIds();
        if (!openTitle(2, p) || !clickItem(p, row, ViewRows))
            fail("View menu");
        if (waitNew(b, false, w, 4000, 40))
            programWindows.push_back(w);
        sleepMs(200);
        return w;
    };
    programWindows = {mainWin};
    // Player 1's window: its own title, or the song's path once the song is open.
    auto findPlayer = [&] {
        for (const Win &w : viewable())
            if (!w.popup && (titleOf(w.id) == "Player 1" || titleOf(w.id) == song))
                return w;
        return Win{};
    };
    // File > Open, the song's path typed, then View > Player; again if the song did not open (a
    // key typed before the dialog takes the keyboard is lost).
    Win player;
    for (int attempt = 0; attempt < 3 && titleOf(player.id) != song; ++attempt) {
        Win popup, dialog;
        const std::set<Window> before = viewableIds();
        if (!openTitle(0, popup) || !clickItem(popup, 1, 6))
            fail("File > Open");
        if (!waitNew(before, false, dialog, 5000, 100))
            fail("no file dialog");
        waitStill(dialog, 3000);
        moveTo(dialog.r.x + dialog.r.w / 2, dialog.r.y + dialog.r.h / 2);
        type(song);
        if (std::getenv("QV_PROBE_DEBUG"))
            saveScreen("/tmp/skinprog-typed.png");
        key(XK_Return);
        for (int i = 0; i < 200 && viewableIds().count(dialog.id); ++i)
            sleepMs(25);
        sleepMs(300);
        player = findPlayer();
        if (!player.id) {
            openView(Player);
            player = findPlayer();
        }
        if (titleOf(player.id) != song)
            std::printf("windows %d: the song did not open (Player 1's window is titled \"%s\")\n", count,
                        titleOf(player.id).c_str());
    }
    if (titleOf(player.id) != song)
        fail("the song did not open");
    // The windows of the count are open before play: the first moments of play are measured
    // with them. The fewest are two: the main window and Player 1's (closing it stops its loop).
    const std::vector<int> more6 = {Mix, PianoRoll, Keyboard, Fretboard};
    const std::vector<int> more14 = {Player2, Assembly, AccSlice, Arp1, Arp2, Arp3, Arp1Alt, GeneralMidi};
    if (count >= 6)
        for (int r : more6)
            openView(r);
    if (count >= 14)
        for (int r : more14)
            openView(r);
    // The slot's play button: under Player 1's menu bar, at (60, 414) of its client area, 30x20.
    {
        // Player 1's window goes to the top right, clear of the windows opened after it.
        refreshGeometry(player);
        XMoveWindow(dpy, player.id, screenW - player.r.w - 20, 20);
        XRaiseWindow(dpy, player.id);
        XSync(dpy, False);
        sleepMs(300);
        refreshGeometry(player);
        const Image top = grab({player.r.x, player.r.y, player.r.w, 60});
        const auto rows = inkRows(top, 2);
        const int bar = rows.empty() ? 22 : rows.front().first + rows.front().second + 1;
        // The synth is connected before play, as a musician has it: the connection's work is
        // then no part of the first moments of play.
        for (int i = 0; i < 300 && !ear.connectOutputs(); ++i)
            sleepMs(50);
        sleepMs(500);
        const std::vector<pid_t> rec = o.playPerf ? record(o, true, program, dir, run + "-play") : std::vector<pid_t>{};
        const size_t heardBefore = ear.count();
        const double clickAt = nowMs();
        click(player.r.x + 60 + 15, player.r.y + bar + 414 + 10);
        bool playing = false;
        for (int i = 0; i < 600 && !playing; ++i) {
            ear.connectOutputs();
            sleepMs(25);
            playing = ear.count() > heardBefore + 4;
        }
        if (!playing)
            fail("the loop is not heard (menu bar taken as " + std::to_string(bar) + " px)");
        sleepMs(1500);
        stopRecording(rec);
        firstMoments(ear.heard(), heardBefore, clickAt, count);
    }
    // The scheduling of every thread of the program, the JACK server and the listener, as they play.
    {
        const std::string ps = "ps -L -o pid,tid,cls,rtprio,ni,comm -p " + std::to_string(program) + "," +
                               std::to_string(jackd) + "," + std::to_string(getpid());
        std::fflush(stdout);
        if (std::system(ps.c_str()) != 0)
            std::printf("(ps failed)\n");
    }
    sleepMs(1000);
    std::string shownBefore = onScreen();
    std::printf("windows %d: %s on screen before the first change\n", count, shownBefore.c_str());

    int skinsRow = -1, displayRows = 0;
    const int skins[4] = {kSkinAir, kSkinFluentNight, kSkinIOS4, kSkinMaterialDark};
    std::vector<Watch> watches;
    if (!displaySkin(-2, skinsRow, displayRows))
        fail("the Display menu");
    for (int i = 0; i < 2 * o.changes; ++i) {
        const bool change = i % 2 == 1;
        const int skin = change ? skins[(i / 2) % 4] : -1;
        sleepMs(3000);
        const std::vector<pid_t> rec = record(o, o.perf, program, dir, run + "-" + std::to_string(i));
        Watch w{change, change ? kSkinNames[skin] : "(menus only)", nowMs(), 0, 0};
        if (!displaySkin(skin, skinsRow, displayRows))
            std::printf("windows %d: watch %d: the menu could not be used\n", count, i);
        w.clickAt = nowMs();
        w.to = w.clickAt + 2500;
        sleepMs(2500);
        stopRecording(rec);
        watches.push_back(w);
        // A watch that leaves other windows on screen than before it says so.
        const std::string now = onScreen();
        if (now != shownBefore)
            std::printf("windows %d: after watch %d (%s): %s on screen\n", count, i, w.skin, now.c_str());
        shownBefore = now;
    }
    double period = 0;
    const std::vector<Heard> heard = ear.heard();
    const std::vector<GapResult> g = gaps(heard, watches, period);
    {
        // Everything heard, for a closer look: monotonic ms, status, note, velocity.
        std::ofstream f(dir + "/heard-" + run + ".txt");
        for (const Heard &h : heard)
            f << std::fixed << h.ms << ' ' << h.status << ' ' << h.note << ' ' << h.vel << '\n';
    }
    std::printf("windows %d (at the end %s on screen), step period %.1f ms:\n", count, onScreen().c_str(), period);
    double floorMax = 0, changeMax = 0;
    std::vector<double> floors, changes;
    for (size_t i = 0; i < watches.size(); ++i) {
        std::printf("  %-8s %-14s largest gap %6.1f ms, ending %+7.0f ms from the last click (%d notes; menus "
                    "opened %.0f ms before it; gap ends at %.3f s monotonic)\n",
                    watches[i].change ? "change" : "floor", watches[i].skin, g[i].gap, g[i].at, g[i].notes,
                    watches[i].clickAt - watches[i].from, g[i].end / 1000);
        (watches[i].change ? changes : floors).push_back(g[i].gap);
        (watches[i].change ? changeMax : floorMax) = std::max(watches[i].change ? changeMax : floorMax, g[i].gap);
    }
    auto med = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("windows %d: floor largest %.1f ms (median %.1f), changes largest %.1f ms (median %.1f), over by %.1f ms\n",
                count, floorMax, med(floors), changeMax, med(changes), changeMax - floorMax);
    std::fflush(stdout);
    if (o.sweep && count == o.counts.back())
        sweep(o, skinsRow, displayRows);
    XCloseDisplay(dpy);
    dpy = nullptr;
    earOwned.reset();
    stopAll();
}

// "1,6,14" as numbers.
std::vector<int> numbers(const std::string &list)
{
    std::vector<int> out;
    for (size_t p = 0; p < list.size();) {
        out.push_back(std::atoi(list.c_str() + p));
        const size_t c = list.find(',', p);
        p = c == std::string::npos ? list.size() : c + 1;
    }
    return out;
}

// The probe and its listener run on the program's cores.
void pinTo(const std::string &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : numbers(cores))
        CPU_SET(c, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        std::printf("the probe is not pinned to %s (%s)\n", cores.c_str(), std::strerror(errno));
}

}  // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--windows=", 0) == 0) {
            o.counts = numbers(a.substr(10));
        } else if (a.rfind("--changes=", 0) == 0) {
            o.changes = std::max(1, std::atoi(a.c_str() + 10));
        } else if (a.rfind("--cores=", 0) == 0) {
            o.cores = a.substr(8);
        } else if (a.rfind("--xvfb-nice=", 0) == 0) {
            o.xvfbNice = std::atoi(a.c_str() + 12);
        } else if (a == "--perf") {
            o.perf = true;
        } else if (a == "--sched") {
            o.sched = true;
        } else if (a.rfind("--server-cores=", 0) == 0) {
            o.serverCores = a.substr(15);
        } else if (a == "--play-perf") {
            o.playPerf = true;
        } else if (a.rfind("--sweep", 0) == 0) {
            o.sweep = true;
            if (a.size() > 8)
                for (int s : numbers(a.substr(8)))
                    o.sweepSkins.push_back(std::clamp(s, 0, 27));
        } else if (a.rfind("--out=", 0) == 0) {
            o.out = a.substr(6);
        } else {
            o.program = a;
        }
    }
    if (o.program.empty())
        fail("usage: skinprog_probe PROGRAM [--windows=2,6,14] [--changes=6] [--cores=6,7] [--xvfb-nice=N] [--perf] "
             "[--sched] [--play-perf] [--server-cores=C] [--sweep[=S,...]] [--out=DIR]");
    std::signal(SIGPIPE, SIG_IGN);
    pinTo(o.cores);
    // JACK keeps the servers of the whole machine in one registry under /dev/shm, of a few
    // entries, which other servers may fill: the probe, its server and the program get a
    // /dev/shm of their own when they can.
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("skinprog-shm", "/dev/shm", "tmpfs", 0, "size=256m") == 0)
        std::printf("a /dev/shm of the probe's own\n");
    else
        std::printf("the machine's /dev/shm (%s)\n", std::strerror(errno));
    // Digits and small letters only: the path is typed without a shift key.
    const std::string dir = "/tmp/skinprog-probe-" + std::to_string(getpid());
    if (mkdir(dir.c_str(), 0755) != 0)
        fail("cannot make " + dir);
    std::map<int, int> turns;
    for (int count : o.counts) {
        const int turn = turns[count]++;
        runCount(o, count, std::to_string(count) + (turn ? "." + std::to_string(turn) : ""), dir);
    }
    std::printf("logs in %s\n", dir.c_str());
    return 0;
}

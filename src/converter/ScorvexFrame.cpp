#include "converter/ScorvexFrame.h"

#include "converter/ScorvexDesk.h"
#include "converter/ScorvexSettings.h"
#include "mididevice/MidiDevice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
#include <cctype>
#include <cstdlib>

namespace scorvex {

const char *const ProductVersion = "1.0.0";
const char *const CopyrightLine = "Copyright (C) the Quorvantix authors";

std::optional<std::string> SystemOutputDeviceName(unsigned port)
{
    // Asked only when a file holds a port event, so a conversion without one never opens a
    // MIDI client. A device that is not there has no name.
    std::string name = midiBackend().outputName(int(port));
    if (name.empty())
        return std::nullopt;
    return name;
}

CommandLine ParseCommandLine(const std::vector<std::string> &args)
{
    std::string all;
    for (const std::string &a : args) {
        if (!all.empty())
            all += ' ';
        all += a;
    }
    std::string_view s = trim(all);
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
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string_view(platform).starts_with("offscreen"))
        return true;
#if defined(_WIN32) || defined(__APPLE__)
    return false;
#else
    const char *x = std::getenv("DISPLAY");
    const char *w = std::getenv("WAYLAND_DISPLAY");
    return (!x || !*x) && (!w || !*w);
#endif
}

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
    const std::string last = rc == 0 ? std::string(ConvMessageText(dir == Direction::ToText ? MSG_TEXT_OK : MSG_MIDI_OK))
                                     : ConversionErrorText(rc, line);
    say(last);
    if (finalLine)
        *finalLine = last;
    return rc;
}

// ---------------------------------------------------------------------------------------------
SingleInstance::SingleInstance(std::string dir, std::string name)
    : lockPath_(dir + "/" + name + ".lock"), knockPath_(dir + "/" + name + ".knock")
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire()
{
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockPath_));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // Knock: the first instance watches this file.
        QFile knock(QString::fromStdString(knockPath_));
        if (knock.open(QIODevice::WriteOnly | QIODevice::Append)) {
            knock.write("knock\n");
            knock.close();
        }
        lock_.reset();
        return false;
    }
    {
        QFile knock(QString::fromStdString(knockPath_));
        if (knock.open(QIODevice::WriteOnly | QIODevice::Truncate))
            knock.close();
    }
    watcher_ = std::make_unique<QFileSystemWatcher>();
    watcher_->addPath(QString::fromStdString(knockPath_));
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), [this](const QString &p) {
        // Some editors of the file replace it; keep watching.
        if (!watcher_->files().contains(p) && QFile::exists(p))
            watcher_->addPath(p);
        if (OnActivate)
            OnActivate();
    });
    return true;
}

std::string InstanceDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir.toStdString();
}

std::string InstanceName()
{
    const char *user = std::getenv("USER");
    if (!user || !*user)
        user = std::getenv("USERNAME");
    std::string name = "Scorvexdesk";
    if (user && *user) {
        name += '-';
        for (const char *p = user; *p; ++p)
            name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    }
    return name;
}

// ---------------------------------------------------------------------------------------------
namespace {

std::vector<std::string> argsOf(int argc, char **argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

void startSettings(ScorvexSettings &settings, ConvOptions &opts)
{
    settings.Load(opts.EnvName, opts);
    if (opts.Editor.empty())
        opts.Editor = DefaultEditor();
}

int runWithoutWindow(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const CommandLine cl = ParseCommandLine(argsOf(argc, argv));
    if (cl.What == CommandLine::None) {
        std::fputs("Scorvexdesk: no display to show the window on.\n"
                   "Usage: scorvex file.mid    (MIDI file to text)\n"
                   "       scorvex :file.txt   (text to MIDI file)\n",
                   stderr);
        return 2;
    }
    ConvOptions opts;
    ScorvexSettings settings;
    startSettings(settings, opts);
    const int rc = RunConversion(cl.What == CommandLine::ToText ? Direction::ToText : Direction::ToMidi, cl.Path,
                                 opts, [](const std::string &m) {
                                     std::fputs(m.c_str(), stderr);
                                     std::fputc('\n', stderr);
                                 });
    return rc == 0 ? 0 : 1;
}

} // namespace

int ScorvexMain(int argc, char **argv)
{
    if (NoDisplay())
        return runWithoutWindow(argc, argv);

    QApplication app(argc, argv);
    const CommandLine cl = ParseCommandLine(argsOf(argc, argv));
    SingleInstance instance(InstanceDir(), InstanceName());
    if (!instance.Acquire()) {
        if (cl.What != CommandLine::None) {
            std::fputs("Scorvexdesk is already running; it was brought to the front and nothing was converted.\n",
                       stderr);
            return 3;
        }
        return 0;
    }

    ConvOptions opts;
    ScorvexSettings settings;
    startSettings(settings, opts);
    TScorvexDesk desk(opts, settings);
    instance.OnActivate = [&desk] {
        if (desk.WindowState() == wsMinimized)
            desk.setWindowState(wsNormal);
        desk.Show();
        desk.BringToFront();
    };
    Application.setMainForm(&desk);
    desk.Show();
    desk.MakeText.SetFocus();

    int rc = 0;
    if (cl.What != CommandLine::None)
        rc = desk.Convert(cl.What == CommandLine::ToText ? Direction::ToText : Direction::ToMidi, cl.Path) == 0 ? 0 : 1;
    else
        rc = app.exec();
    if (desk.HelpWindow())
        desk.HelpWindow()->Hide();
    return rc;
}

} // namespace scorvex

/*
 * Starts the windowed program and keeps it to one copy per user. ScorvexMain goes through a fixed
 * order: the check for a display, the Qt application, the instance lock, the settings, the window,
 * and then either one conversion or the event loop. A start that fails to get the lock writes to
 * the knock file and leaves before settings are read. The first start watches that file, and
 * OnActivate carries the change to its window.
 */
#include "converter/ScorvexFrame.h"

#include "converter/ScorvexDesk.h"
#include "converter/ScorvexSettings.h"

#include <QApplication>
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

// ---------------------------------------------------------------------------------------------
SingleInstance::SingleInstance(std::string dir, std::string name)
    : lockPath_(dir + "/" + name + ".lock"), knockPath_(dir + "/" + name + ".knock")
{
}

// Defined here because QLockFile and QFileSystemWatcher are incomplete types in the header, and
// unique_ptr needs the full types to delete them.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire()
{
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockPath_));
    // Zero turns off staleness by age; with Qt's default of 30 seconds a later start could take
    // the lock of a program that is still open.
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
        // The file must exist before addPath, which can't watch a missing path. Emptying it here,
        // ahead of the watcher, also keeps this start from knocking on itself.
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
    // Without a user name in either variable the plain name stays; a user a.b gets
    // Scorvexdesk-a_b, so the name adds no path separators.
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

} // namespace

int ScorvexMain(int argc, char **argv)
{
    if (NoDisplay())
        return RunWithoutWindow(argc, argv);

    QApplication app(argc, argv);
    // Parsed after QApplication is made, since Qt takes its own options out of argc and argv
    // first.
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

    // Convert's error numbers collapse to exit code 1. With a file on the command line app.exec is
    // skipped and the program ends after the conversion.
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

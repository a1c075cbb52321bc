// A child process of an end-to-end test: this test executable started again with one test
// selected, which runs the program (or a backend of it) as a process of its own, on the JACK
// server the test chose. What both sides share: the child's start and its guard, its lines read
// while it runs, its end, its threads and open files, and the musician closing its main window.
#pragma once

#include "e2e/jack_support.h"
#include "e2e/ports_jack.h"
#include "controls/Controls.h"
#include "mainwindow/MainInputs.h"
#include "mainwindow/SmallForms.h"
#include "mainwindow/Startup.h"

#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace e2e {

// Runs `f` as the scope ends, however the test leaves it (a failed ASSERT returns early).
struct AtEnd {
    std::function<void()> f;
    ~AtEnd()
    {
        if (f)
            f();
    }
};

// In the child: whether this process was started as the child whose environment carries `flag`
// (the starting test's pid). A child ends with the test that started it, however that test ends
// (a crash, a kill by a timeout): it would otherwise play on into the next tests' servers.
inline bool startedAsChild(const char *flag)
{
    const char *parent = std::getenv(flag);
    if (!parent)
        return false;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != pid_t(std::atol(parent)))
        std::_Exit(1);
    return true;
}

// In the child: one line of its account to the test, at once.
inline void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// In the child: runs the program as main() does, says that it ended, and exits with the
// program's code (as returning from main() does).
[[noreturn]] inline void runProgramToItsEnd()
{
    const int rc = runProgram();
    say("ended");
    std::exit(rc);
}

// In the child: the musician closes the main window by its close box and answers "Yes" to the
// question about unsaved changes that comes up first.
inline void closeMainWindowAnsweringYes()
{
    QTimer::singleShot(50, [] {
        if (SaveForm->Showing())
            SaveForm->yes->Click();
    });
    Form1->widget()->close();
}

// In the child: opens `menu` as the musician does (its items are listed as it opens) and returns
// the text of its status line, "" when that is hidden; the menu closes again.
inline std::string openedMenuSays(TMenuItem *menu)
{
    menu->menu()->popup(QPoint(0, 0));
    std::string line;
    for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem *it = menu->Items(i);
        if (it->Name() == "portProblem" && it->Visible())
            line = it->Caption();
    }
    menu->menu()->hide();
    return line;
}

// A child's output, read while it runs.
class ChildLines {
public:
    explicit ChildLines(std::string file) : file_(std::move(file)) {}
    const std::string &file() const { return file_; }
    std::vector<std::string> all() const
    {
        std::vector<std::string> v;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);)
            v.push_back(line);
        return v;
    }
    // The last line that starts with `start`, "" when none.
    std::string last(const std::string &start) const
    {
        std::string found;
        for (const std::string &l : all())
            if (l.rfind(start, 0) == 0)
                found = l;
        return found;
    }
    void print(const std::string &who = "child") const
    {
        for (const std::string &l : all())
            std::fprintf(stderr, "%s: %s\n", who.c_str(), l.c_str());
    }

private:
    std::string file_;
};

// What a process holds: its threads, its open files, the processor time it used.
struct ProcessLoad {
    int threads = 0;
    int files = 0;
    double cpuSeconds = 0;
};

inline ProcessLoad loadOf(pid_t pid)
{
    ProcessLoad l;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            l.threads = std::stoi(line.substr(8));
    if (DIR *d = opendir((proc + "/fd").c_str())) {
        while (const dirent *e = readdir(d))
            l.files += e->d_name[0] != '.';
        closedir(d);
    }
    std::ifstream stat(proc + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream after(all.substr(all.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string f; after >> f;)
        fields.push_back(f);
    if (fields.size() > 13)  // utime and stime: the 14th and 15th fields of the whole line
        l.cpuSeconds = (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
    return l;
}

// The test's side: the child `test` (a test name of this executable) started with `env` set and
// `flag` carrying this process's id; its output in a file of its own, its error output in
// another. It is killed when the object goes, and what it said is printed if the test failed.
class ProgramChild {
public:
    using Env = std::vector<std::pair<std::string, std::string>>;
    ProgramChild(const std::string &test, const char *flag, const Env &env, const std::string &tag)
        : out_("/tmp/" + unique(tag) + ".out"), err_("/tmp/" + unique(tag) + ".err"), tag_(tag)
    {
        std::vector<std::unique_ptr<EnvVar>> set;
        set.push_back(std::make_unique<EnvVar>(flag, std::to_string(getpid())));
        for (const auto &[name, value] : env)
            set.push_back(std::make_unique<EnvVar>(name.c_str(), value));
        pid_ = start({"/proc/self/exe", "--gtest_filter=" + test}, out_.file(), err_.file());
    }
    ~ProgramChild()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (::testing::Test::HasFailure()) {
            out_.print(tag_);
            err_.print(tag_ + " (stderr)");
        }
        std::remove(out_.file().c_str());
        std::remove(err_.file().c_str());
    }
    ProgramChild(const ProgramChild &) = delete;
    ProgramChild &operator=(const ProgramChild &) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    const ChildLines &lines() const { return out_; }
    const ChildLines &errors() const { return err_; }
    ProcessLoad load() const { return loadOf(pid_); }

    // Still running; else how it ended.
    ::testing::AssertionResult alive()
    {
        int status = 0;
        if (pid_ <= 0)
            return ::testing::AssertionFailure() << tag_ << " is not running";
        if (waitpid(pid_, &status, WNOHANG) != pid_)
            return ::testing::AssertionSuccess();
        pid_ = -1;
        return ::testing::AssertionFailure() << tag_ << ended(status);
    }
    // Waits (within `limit`) for the child to end by itself: its wait status, none while it runs.
    std::optional<int> waitEnd(std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
    {
        int status = -1;
        if (pid_ <= 0 || !waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit))
            return std::nullopt;
        pid_ = -1;
        return status;
    }
    // Waits (within `limit`) for the child to end by itself, and says whether it exited with 0.
    ::testing::AssertionResult endsWithZero(std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
    {
        const std::optional<int> status = waitEnd(limit);
        if (!status)
            return ::testing::AssertionFailure() << tag_ << " did not end";
        if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << tag_ << ended(*status);
    }

private:
    static std::string ended(int status) { return " " + howEnded(status); }
    ChildLines out_, err_;
    std::string tag_;
    pid_t pid_ = -1;
};

// A test that makes its server hang in its shutdown round after round: its rounds (a few in CI;
// more when QUORVANTIX_E2E_HANG_ROUNDS asks for them), every processor of the test kept busy
// meanwhile when QUORVANTIX_E2E_HANG_LOAD is set, and its server, the default of the clients it
// starts (not started yet).
struct HangRounds {
    explicit HangRounds(const std::string &stem)
        : jackd(stem), serverName("JACK_DEFAULT_SERVER", jackd.name()), noReservation("JACK_NO_AUDIO_RESERVATION", "1")
    {
        if (std::getenv("QUORVANTIX_E2E_HANG_LOAD"))
            load.emplace();
    }
    // Says how many rounds ran, and whether under load.
    void tell(int ran) const { std::fprintf(stderr, "%d rounds%s\n", ran, load ? " under load" : ""); }

    const int rounds = asked();
    std::optional<MachineLoad> load;
    PrivateServer jackd;
    EnvVar serverName, noReservation;

private:
    static int asked()
    {
        const char *n = std::getenv("QUORVANTIX_E2E_HANG_ROUNDS");
        return n && std::atoi(n) > 0 ? std::atoi(n) : 3;
    }
};

// Which of `clients` feeds each of `synthPorts`: the client whose port "Quorvantix" is connected
// to it, "" for none; waits (within `limit`) until each has one. It looks through a client of
// its own, closed before it returns (so before the test stops the server). A server just
// started, with every client of the machine coming back to it at once, may refuse a connection
// for a moment (its queue of connections full): the look is opened again until it takes.
inline std::vector<std::string> feeding(const std::vector<std::string> &synthPorts,
                                        const std::vector<std::string> &clients,
                                        std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
{
    std::vector<std::string> names(synthPorts.size());
    const auto end = Clock::now() + limit;
    std::optional<JackClient> look;
    while (!look.emplace(unique("qv-look")).client && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!look->client)
        return names;
    waitFor([&] {
        bool all = true;
        for (size_t i = 0; i < synthPorts.size(); ++i) {
            names[i].clear();
            for (const std::string &client : clients)
                if (look->connected(client + ":Quorvantix", synthPorts[i]))
                    names[i] = client;
            all = all && !names[i].empty();
        }
        return all;
    }, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    return names;
}

// The server made to hang in its shutdown and killed, as round `round` of such a test: asked to
// end (SIGTERM), stopped (SIGSTOP) at a different point of its shutdown each round, left
// hanging for a while (every third round longer than a close was once given before the next
// open went ahead), then killed and reaped. Returns how long it hung, in ms.
inline int killInItsShutdown(PrivateServer &jackd, int round)
{
    kill(jackd.pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 7 % 40));
    kill(jackd.pid(), SIGSTOP);
    const int hangMs = round % 3 == 1 ? 3500 + round * 211 % 1500 : 500 + round * 373 % 2500;
    std::this_thread::sleep_for(std::chrono::milliseconds(hangMs));
    kill(jackd.pid(), SIGKILL);
    waitpid(jackd.pid(), nullptr, 0);
    jackd.forget();
    return hangMs;
}

}  // namespace e2e

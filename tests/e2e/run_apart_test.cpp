// A test that must run in a process of its own: run alone or first it runs in place; run after
// other tests it runs in a child of this executable, and what the child says is the test's
// verdict (a pass, a failure, a skip with its reason, a crash as a failure), while the process
// that handed it on goes on with its next test.
#include "e2e/jack_support.h"
#include "e2e/program_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr const char *CaseVar = "QUORVANTIX_E2E_APART_CASE";  // "pass", "fail", "skip", "crash"
constexpr const char *TraceVar = "QUORVANTIX_E2E_APART_TRACE";  // a file: what ran, in which process

void trace(const std::string &what)
{
    std::ofstream(std::getenv(TraceVar), std::ios::app) << what << " " << getpid() << "\n";
}

}  // namespace

// The entries the test below runs: only when it starts this executable with CaseVar set.
TEST(ApartCase, RunsFirst)
{
    if (!std::getenv(CaseVar))
        GTEST_SKIP() << "runs only as a child of Apart";
    trace("first");
}

TEST(ApartCase, Behaves)
{
    if (!std::getenv(CaseVar))
        GTEST_SKIP() << "runs only as a child of Apart";
    if (ranInAProcessOfItsOwn()) {
        trace("handed");
        return;
    }
    trace("ran");
    const std::string how = std::getenv(CaseVar);
    if (how == "fail")
        ADD_FAILURE() << "fails as asked";
    else if (how == "skip")
        GTEST_SKIP() << "no synth to play to";
    else if (how == "crash")
        std::raise(SIGKILL);
}

TEST(ApartCase, RunsLast)
{
    if (!std::getenv(CaseVar))
        GTEST_SKIP() << "runs only as a child of Apart";
    trace("last");
}

TEST(Apart, ATestAfterOthersRunsInAChildWhoseVerdictIsItsOwn)
{
    struct Case {
        const char *how;
        bool afterOthers;
        bool failed, skipped;
    };
    const Case cases[] = {
        {"pass", false, false, false},  {"fail", false, true, false}, {"pass", true, false, false},
        {"fail", true, true, false},    {"skip", true, false, true},  {"crash", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.afterOthers ? " after other tests" : " alone"));
        const std::string traceFile = "/tmp/" + unique("qv-apart-trace") + ".txt",
                          outFile = "/tmp/" + unique("qv-apart") + ".out";
        std::remove(traceFile.c_str());
        // The children's output in a file, shown when the case fails: their own passes and
        // skips are not this test's.
        AtEnd shown{[&] {
            if (::testing::Test::HasFailure())
                ChildLines(outFile).print("apart");
            std::remove(outFile.c_str());
        }};
        EnvVar how(CaseVar, c.how), traced(TraceVar, traceFile);
        const ApartRun r =
            runApart(c.afterOthers ? "ApartCase.*" : "ApartCase.Behaves", "ApartCase.Behaves", false, outFile);
        std::vector<std::pair<std::string, pid_t>> ran;
        std::ifstream in(traceFile);
        std::string what;
        pid_t pid = 0;
        while (in >> what >> pid)
            ran.emplace_back(what, pid);
        std::remove(traceFile.c_str());

        ASSERT_TRUE(r.started);
        // The process that handed the test on did not die with it, and its exit says the verdict.
        EXPECT_TRUE(WIFEXITED(r.status)) << r.ended();
        EXPECT_EQ(WEXITSTATUS(r.status), c.failed ? 1 : 0) << r.ended();
        EXPECT_TRUE(r.ran);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.skipped, c.skipped);
        if (c.skipped)
            EXPECT_NE(r.reason.find("no synth to play to"), std::string::npos) << r.reason;
        if (!c.afterOthers) {
            ASSERT_EQ(ran.size(), 1u);
            EXPECT_EQ(ran[0], std::make_pair(std::string("ran"), r.pid));
        } else {
            ASSERT_EQ(ran.size(), 4u);
            EXPECT_EQ(ran[0], std::make_pair(std::string("first"), r.pid));
            EXPECT_EQ(ran[1].first, "ran");
            EXPECT_NE(ran[1].second, r.pid);
            EXPECT_EQ(ran[2], std::make_pair(std::string("handed"), r.pid));
            EXPECT_EQ(ran[3], std::make_pair(std::string("last"), r.pid));
        }
    }
}

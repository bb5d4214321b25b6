// The real program's trace: off unless the environment names a file; the simulator's lines
// when on; one more line, with the program's state, when the process is stopped from outside.

#include "trace/program_trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/observer.h"

namespace bw {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ProgramTraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bw-trace-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "events.jsonl").string();
        unsetenv(ProgramTrace::kVariable);
    }
    void TearDown() override {
        unsetenv(ProgramTrace::kVariable);
        fs::remove_all(dir);
    }
    std::vector<json> Lines() const {
        std::vector<json> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        // The first line anchors the log's time; the tests look at what follows.
        if (!lines.empty() && lines.front()["ev"] == "trace") lines.erase(lines.begin());
        return lines;
    }
    static void Emit() {
        Observers::Notify([](EventObserver& o) { o.OnLabel("statusLabel", "Flash löschen"); });
        Observers::Notify([](EventObserver& o) { o.OnLine("\\\\.\\COM5", "DTR", true); });
    }

    std::unique_ptr<Clock> clock = MakeVirtualClock();
    fs::path dir;
    std::string path;
};

TEST_F(ProgramTraceTest, IsOffWithoutTheVariableOrWithAnEmptyOne) {
    EXPECT_EQ(ProgramTrace::FromEnvironment(*clock), nullptr);
    setenv(ProgramTrace::kVariable, "", 1);
    EXPECT_EQ(ProgramTrace::FromEnvironment(*clock), nullptr);
    Emit();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProgramTraceTest, WritesTheSimulatorsLinesTimedFromTheStart) {
    setenv(ProgramTrace::kVariable, path.c_str(), 1);
    auto trace = ProgramTrace::FromEnvironment(*clock);
    ASSERT_NE(trace, nullptr);
    clock->AdvanceTo(1250.5);
    Emit();
    trace->Returned(0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], json::parse(R"({"t":1250.5,"ev":"label","text":"Flash löschen"})"));
    EXPECT_EQ(lines[1],
              json::parse(R"({"t":1250.5,"ev":"line","name":"DTR","value":true,"port":"COM5"})"));
    EXPECT_EQ(lines[2], json::parse(R"({"t":1250.5,"ev":"exit","code":0})"));
}

TEST_F(ProgramTraceTest, TheFirstLineGivesTheStartOnTheMonotonicClock) {
    auto real = MakeRealClock();
    const double before = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    auto trace = ProgramTrace::ToFile(*real, path);
    ASSERT_NE(trace, nullptr);
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const json first = json::parse(line);
    EXPECT_EQ(first["ev"], "trace");
    EXPECT_EQ(first["t"], 0);
    // The real clock was made just before `before`: its origin lies a little earlier.
    EXPECT_LE(first["monotonic_ms"].get<double>(), before + 0.001);
    EXPECT_GT(first["monotonic_ms"].get<double>(), before - 1000);
}

TEST_F(ProgramTraceTest, AProgramThatEndedItselfIsNotLoggedTwice) {
    auto trace = ProgramTrace::ToFile(*clock, path);
    ASSERT_NE(trace, nullptr);
    Observers::Notify([](EventObserver& o) { o.OnExit(0); });
    trace->Returned(0);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ProgramTraceTest, DetachesWhenDestroyed) {
    ProgramTrace::ToFile(*clock, path).reset();
    Emit();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ProgramTraceTest, AFileThatCannotBeWrittenLeavesTheProgramUntraced) {
    EXPECT_EQ(ProgramTrace::ToFile(*clock, (dir / "missing" / "x.jsonl").string()), nullptr);
}

TEST_F(ProgramTraceTest, AStopFromOutsideLeavesTheStateThenEndsAsTheSignalWould) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto trace = ProgramTrace::ToFile(*clock, path);
        clock->AdvanceTo(7000);
        Emit();
        std::raise(SIGTERM);
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // No window and no running handler: the program is neither busy nor waiting for a search.
    EXPECT_EQ(lines[2], json::parse(R"({"t":7000.0,"ev":"stopped","state":"stalled"})"));
}

TEST_F(ProgramTraceTest, DoesNotTouchSigtermWhenOff) {
    auto trace = ProgramTrace::FromEnvironment(*clock);
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

// Runs `check` in a child process, ended when it takes longer than `ms`: a file that keeps the
// program waiting must fail the test, not hang it. The child's exit code, -1 when it was ended.
int WithinTime(int ms, const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(check());
    int status = 0;
    for (int waited = 0; ::waitpid(child, &status, WNOHANG) != child; waited += 10) {
        if (waited >= ms) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// BRENNWERK_EVENT_LOG names what others may have put there: a link is not followed (its target
// stays whole), a FIFO is refused at once instead of waiting for a reader, and another user's
// file is never emptied. The program then runs untraced.
TEST_F(ProgramTraceTest, TheFileIsNeverALinkAFifoOrAnotherUsersFile) {
    const std::string target = (dir / "someone-elses.txt").string();
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, path);
    EXPECT_EQ(ProgramTrace::ToFile(*clock, path), nullptr);
    std::ifstream kept(target);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "keep me");

    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(WithinTime(5000, [&] { return ProgramTrace::ToFile(*clock, path) ? 1 : 0; }), 0);

    if (::geteuid() != 0) return;  // only root can give a file to another user
    fs::remove(path);
    std::ofstream(path) << "keep me";
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(ProgramTrace::ToFile(*clock, path), nullptr);
    EXPECT_EQ(fs::file_size(path), 7u);
}

}  // namespace
}  // namespace bw

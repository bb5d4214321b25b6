// The Windows program's trace: the fingerprints come from the system's SHA-256, and a stop
// request file ends the program after one line with its state, as SIGTERM does on Linux.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "eventlog/sha256.h"
#include "platform/observer.h"
#include "support_win32.h"
#include "trace/program_trace.h"

namespace bw {
namespace {

TEST(Win32Sha256, MatchesTheStandardDigests) {
    struct Case {
        std::vector<std::uint8_t> data;
        const char* hex;
    };
    const std::string abc = "abc";
    const Case cases[] = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {{abc.begin(), abc.end()},
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // The flash of a board nobody programmed: 64 KiB of zeros.
        {std::vector<std::uint8_t>(65536, 0),
         "de2f256064a0af797747c2b97505dc0b9f3df0de4f489eac731c23ae9ca9cc31"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.data.data(), c.data.size()), c.hex);
}

std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Win32TraceDeathTest, AStopRequestLeavesTheStateThenEndsTheProcess) {
    const std::string path = wintest::TempFilePath("bw-trace-stop.jsonl");
    DeleteFileA(path.c_str());
    DeleteFileA((path + ".stop").c_str());
    EXPECT_EXIT(
        {
            auto clock = MakeVirtualClock();
            auto trace = ProgramTrace::ToFile(*clock, path);
            clock->AdvanceTo(7000);
            Observers::Notify([](EventObserver& o) { o.OnLabel("statusLabel", "Flash löschen"); });
            std::ofstream(path + ".stop").put('\n');
            Sleep(10000);  // the trace ends the process well before
            std::exit(0);
        },
        ::testing::ExitedWithCode(143), "");
    const std::vector<std::string> lines = LogLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], R"({"t":7000.000,"ev":"stopped","state":"stalled"})");
    DeleteFileA(path.c_str());
    DeleteFileA((path + ".stop").c_str());
}

TEST(Win32Trace, AnOldStopRequestDoesNotEndANewProgram) {
    const std::string path = wintest::TempFilePath("bw-trace-old-stop.jsonl");
    std::ofstream(path + ".stop").put('\n');
    auto clock = MakeVirtualClock();
    auto trace = ProgramTrace::ToFile(*clock, path);
    ASSERT_NE(trace, nullptr);
    Sleep(200);  // the watch looks every 50 ms
    trace.reset();
    EXPECT_EQ(LogLines(path).size(), 1u);  // the anchor only
    DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace bw

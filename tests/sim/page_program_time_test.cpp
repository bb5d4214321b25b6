// The board's page-programming time: while a page is being written the read status says
// busy, and the page lands in the flash only when the time is over.

#include <gtest/gtest.h>

#include <algorithm>

#include "booted_board.h"
#include "sim/model/scenario.h"
#include "sim/model/sim_board.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

using nlohmann::json;

Bytes PageFrame(std::uint32_t address, std::uint8_t fill) {
    Bytes f = {0x41, static_cast<std::uint8_t>(address >> 8),
               static_cast<std::uint8_t>(address >> 16)};
    f.insert(f.end(), 256, fill);
    return f;
}

// Sends `bytes` to the board, all arriving at `t`; returns its answers.
Bytes Feed(Board& b, const Bytes& bytes, double t) {
    Bytes out;
    for (std::uint8_t v : bytes) {
        Bytes r = b.Receive(v, t);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

class PageProgramTime : public ::testing::Test {
  protected:
    PageProgramTime() : board(Booted(Config())) { Feed(board, {0xA7, 0xD0}, 0); }
    static BoardConfig Config() {
        BoardConfig c;
        c.page_program_ms = 40;
        return c;
    }
    std::uint8_t FlashAt(std::uint32_t a) const { return board.Flash()[a]; }
    Board board;
};

TEST_F(PageProgramTime, StatusIsBusyUntilTheTimeIsOverThenReady) {
    Feed(board, PageFrame(0x8000, 0x5A), 100);
    struct Case {
        double at;
        std::uint8_t first;
        std::uint8_t flash;
    };
    // Busy (bit 7 clear) and the page not yet written, up to the last instant before 140.
    for (Case c : {Case{100, 0x00, 0xFF}, Case{139.999, 0x00, 0xFF}, Case{140, 0x80, 0x5A},
                   Case{500, 0x80, 0x5A}}) {
        Bytes status = Feed(board, {0x70}, c.at);
        ASSERT_EQ(status.size(), 2u);
        EXPECT_EQ(status[0], c.first) << "at " << c.at;
        EXPECT_EQ(FlashAt(0x8000), c.flash) << "at " << c.at;
    }
}

TEST_F(PageProgramTime, SettleWritesThePageWithoutAnotherByte) {
    Feed(board, PageFrame(0x8100, 0x12), 0);
    board.Settle(39);
    EXPECT_TRUE(board.Busy());
    EXPECT_EQ(FlashAt(0x8100), 0xFF);
    board.Settle(40);
    EXPECT_FALSE(board.Busy());
    EXPECT_EQ(FlashAt(0x81FF), 0x12);
}

TEST_F(PageProgramTime, APageSentWhileBusyIsIgnored) {
    Feed(board, PageFrame(0x8000, 0x11), 0);
    Feed(board, PageFrame(0x8100, 0x22), 10);
    Bytes status = Feed(board, {0x70}, 60);
    EXPECT_EQ(status[0], 0x80);
    EXPECT_EQ(FlashAt(0x8000), 0x11);
    EXPECT_EQ(FlashAt(0x8100), 0xFF);
    EXPECT_EQ(board.Pages(), (std::vector<std::uint32_t>{0x8000}));
}

TEST_F(PageProgramTime, ClearStatusKeepsTheBoardBusy) {
    Feed(board, PageFrame(0x8000, 0x11), 0);
    Bytes status = Feed(board, {0x50, 0x70}, 20);
    EXPECT_EQ(status[0] & 0x80, 0);
}

TEST(PageProgramTimeDefault, ZeroWritesThePageAtOnce) {
    Board board = Booted();
    Feed(board, {0xA7, 0xD0}, 0);
    Feed(board, PageFrame(0x8000, 0x33), 5);
    EXPECT_FALSE(board.Busy());
    EXPECT_EQ(board.Flash()[0x8000], 0x33);
    EXPECT_EQ(Feed(board, {0x70}, 5)[0], 0x80);
}

TEST(PageProgramTimeScenario, IsReadFromTheBoardAndRefusedWhenNegative) {
    json ok = {{"firmware", {{"text", "S0\r\n"}}}, {"board", {{"page_program_ms", 12.5}}}};
    EXPECT_EQ(ParseScenario(ok, "").board.page_program_ms, 12.5);
    EXPECT_EQ(ParseScenario(json{{"firmware", {{"text", "S0\r\n"}}}}, "").board.page_program_ms, 0);
    for (json bad : {json(-1), json("10"), json(nullptr)}) {
        json s = {{"firmware", {{"text", "S0\r\n"}}}, {"board", {{"page_program_ms", bad}}}};
        try {
            ParseScenario(s, "");
            ADD_FAILURE() << bad;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(e.field, "board.page_program_ms");
        }
    }
}

// The board alone, for a converter that serves it: other fields are not read at all.
TEST(PageProgramTimeScenario, TheBoardAloneIgnoresTheRestOfTheScenario) {
    json s = {{"firmware", "no-such-file.mot"},
              {"ports", "whatever"},
              {"board", {{"page_program_ms", 7}, {"dsr", "on"}}}};
    BoardConfig b = ParseScenarioBoard(s);
    EXPECT_EQ(b.page_program_ms, 7);
    EXPECT_EQ(b.dsr, EchoMode::On);
    try {
        ParseScenarioBoard(json{{"board", {{"cts", "maybe"}}}});
        ADD_FAILURE();
    } catch (const ScenarioError& e) {
        EXPECT_EQ(e.field, "board.cts");
    }
    EXPECT_THROW(ParseScenarioBoard(json::array()), ScenarioError);
}

// The program waits a fixed 300 ms after the page frame has left the wire, then sends the
// read status (one byte time, 1.0417 ms): a page time up to their sum still ends in success;
// anything longer finds the board busy at the first page.
std::string Ending(double page_ms) {
    RunResult r =
        RunScenario(json{{"board", {{"page_program_ms", page_ms}}}}, BW_SOURCE_DIR "/examples");
    std::string text;
    for (const json& e : r.events)
        if (e["ev"] == "dialog") text += e["text"].get<std::string>() + "|";
    return text;
}

TEST(PageProgramTimeRun, TheSampleSucceedsUpToTheProgramsWaitAndNotBeyond) {
    EXPECT_EQ(Ending(301.04), "Programmierung erfolgreich beendet!|");
    EXPECT_EQ(Ending(301.05), "Flash in Bearbeitung!|");
}

}  // namespace
}  // namespace bw::sim

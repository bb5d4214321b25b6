// The board as strict as a real one: it takes commands only after a reset released with its
// mode input high, its inputs and echoes follow the lines after its echo delay, and while its
// flash is busy (a page, the erase) it answers read status and ignores everything else.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "booted_board.h"
#include "platform/serial_device.h"
#include "sim/model/scenario.h"
#include "sim/model/sim_board.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

using nlohmann::json;

// The board's answer to one baud-rate command arriving at `t`.
Bytes Baud(Board& b, double t) {
    return b.Receive(kCmdBaud, t);
}

struct Lines {
    bool dtr, rts;
};

struct BootCase {
    const char* name;
    std::vector<Lines> sequence;  // each driven 10 ms after the one before
    bool answers;
};

TEST(StrictBoardBootMode, AnswersOnlyAfterAResetReleasedWithTheModeInputHigh) {
    const BootCase cases[] = {
        {"never reset", {}, false},
        {"held in reset", {{true, false}, {true, true}}, false},
        {"reset released, mode low", {{true, false}, {false, false}}, false},
        {"mode raised only after the release",
         {{true, false}, {false, false}, {false, true}},
         false},
        {"the program's entry", {{true, false}, {true, true}, {false, true}}, true},
        {"mode released afterwards", {{true, true}, {false, true}, {false, false}}, true},
        {"reset again", {{true, true}, {false, true}, {true, true}}, false},
        {"both dropped at once", {{true, true}, {false, false}}, true},
    };
    for (const BootCase& c : cases) {
        Board b{BoardConfig{}};
        double t = 0;
        for (const Lines& l : c.sequence) b.DriveLines(l.dtr, l.rts, t += 10);
        EXPECT_EQ(b.InBootMode(), c.answers) << c.name;
        EXPECT_EQ(Baud(b, t + 10), c.answers ? Bytes{0xB0} : Bytes{}) << c.name;
    }
}

TEST(StrictBoardBootMode, AResetStartsTheCommandReaderAfresh) {
    Board b = Booted();
    // Half an ID-check frame, then a reset: the next byte is a command again.
    for (std::uint8_t v : {kCmdIdCheck, std::uint8_t{0xDF}, std::uint8_t{0xFF}}) b.Receive(v, 1);
    b.DriveLines(true, true, 2);
    b.DriveLines(false, true, 3);
    EXPECT_EQ(Baud(b, 4), (Bytes{0xB0}));
}

TEST(StrictBoardEchoDelay, InputsAndEchoesFollowTheLinesThatMuchLater) {
    BoardConfig c;
    c.echo_delay_ms = 30;
    Board b{c};
    struct Case {
        double at;
        std::optional<Lines> drive;  // DTR and RTS driven at that instant
        std::uint32_t echo;
        bool takes_commands;
    } cases[] = {
        {100, Lines{true, true}, 0, false},  // reset and mode raised: nothing followed yet
        {129.9, {}, 0, false},
        {130, {}, kDsr | kCts, false},                  // held in reset
        {200, Lines{false, true}, kDsr | kCts, false},  // reset released
        {229.9, {}, kDsr | kCts, false},
        {230, {}, kCts, true},
    };
    for (const Case& k : cases) {
        if (k.drive) b.DriveLines(k.drive->dtr, k.drive->rts, k.at);
        b.Settle(k.at);
        EXPECT_EQ(b.EchoLines(), k.echo) << k.at;
        EXPECT_EQ(b.InBootMode(), k.takes_commands) << k.at;
    }
    EXPECT_EQ(b.NextInputChangeMs(), std::numeric_limits<double>::infinity());
}

const Bytes kPage = [] {
    Bytes f = {kCmdPageProgram, 0x80, 0x00};
    f.insert(f.end(), 256, 0x5A);
    return f;
}();

Bytes Feed(Board& b, const Bytes& in, double t) {
    Bytes out;
    for (std::uint8_t v : in) {
        Bytes r = b.Receive(v, t);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

struct BusyCase {
    const char* name;
    Bytes start;     // sent at 0: what makes the board busy for 100 ms
    Bytes during;    // sent at 50, while busy
    Bytes answered;  // the answers to `during`
    Bytes after;     // read status at 150
};

TEST(StrictBoardBusy, AnswersReadStatusAndIgnoresEveryOtherCommand) {
    const BusyCase cases[] = {
        {"erase: read status", {0xA7, 0xD0}, {0x70}, {0x00, 0x00}, {0x80, 0x00}},
        {"erase: baud command", {0xA7, 0xD0}, {0xB0}, {}, {0x80, 0x00}},
        {"erase: clear status", {0xA7, 0xD0}, {0x50, 0x70}, {0x00, 0x00}, {0x80, 0x00}},
        {"erase: another erase", {0xA7, 0xD0}, {0xA7, 0x50}, {}, {0x80, 0x00}},
        {"page: read status", kPage, {0x70}, {0x00, 0x00}, {0x80, 0x00}},
        {"page: ID check", kPage, {0xF5, 0xDF, 0xFF, 0x00, 0x07}, {}, {0x80, 0x00}},
    };
    for (const BusyCase& c : cases) {
        BoardConfig config;
        config.erase_ms = 100;
        config.page_program_ms = 100;
        Board b = Booted(config);
        if (c.start[0] == kCmdPageProgram) {
            // A page needs an erased flash: erase first, at once.
            config.erase_ms = 0;
            b = Booted(config);
            Feed(b, {0xA7, 0xD0}, 0);
        }
        Feed(b, c.start, 0);
        EXPECT_TRUE(b.Busy()) << c.name;
        EXPECT_EQ(Feed(b, c.during, 50), c.answered) << c.name;
        EXPECT_EQ(Feed(b, {0x70}, 150), c.after) << c.name;
        EXPECT_TRUE(b.Erased()) << c.name;
    }
}

TEST(StrictBoardBusy, TheFlashIsErasedWhenTheEraseTimeIsOver) {
    BoardConfig config;
    config.erase_ms = 100;
    Board b = Booted(config);
    Feed(b, {0xA7, 0xD0}, 10);
    b.Settle(109.9);
    EXPECT_FALSE(b.Erased());
    EXPECT_EQ(b.Flash()[0x8000], 0x00);
    b.Settle(110);
    EXPECT_TRUE(b.Erased());
    EXPECT_EQ(b.Flash()[0x8000], 0xFF);
}

TEST(StrictBoardScenario, TimesAreReadFromTheBoardAndRefusedWhenNegative) {
    const json firmware = {{"text", "S0\r\n"}};
    for (const char* field : {"erase_ms", "echo_delay_ms"}) {
        json ok = {{"firmware", firmware}, {"board", {{field, 12.5}}}};
        BoardConfig b = ParseScenario(ok, "").board;
        EXPECT_EQ(std::string(field) == "erase_ms" ? b.erase_ms : b.echo_delay_ms, 12.5) << field;
        EXPECT_EQ(ParseScenarioBoard(ok).erase_ms, b.erase_ms) << field;
        for (json bad : {json(-1), json("10"), json(nullptr)}) {
            json s = {{"firmware", firmware}, {"board", {{field, bad}}}};
            try {
                ParseScenario(s, "");
                ADD_FAILURE() << field << " " << bad;
            } catch (const ScenarioError& e) {
                EXPECT_EQ(e.field, std::string("board.") + field);
            }
        }
    }
}

}  // namespace
}  // namespace bw::sim

// A board as strict as a real one, meeting the program's run: a slow reset circuit (its inputs
// and echoes follow the lines late), a flash busy for the erase's time, and a framing error
// while the board is silent during the erase. One row each: the boxes, and for a line error
// how soon after the erase confirmation it is reported.

#include <gtest/gtest.h>

#include "bootmode_run_log.h"

namespace bw::testing {
namespace {

const char* kResetOn =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
const char* kBusy = "Flash in Bearbeitung!";
const char* kSuccess = "Programmierung erfolgreich beendet!";
const char* kLineError = "ComPortLineError:  COM5 !";
const char* kPortError = "ComPortError:  COM5 !";

constexpr int kConfirmReceived = 34;  // bytes on the board once the erase confirmation is in
constexpr double kEraseTickMs = 60;

struct StrictCase {
    std::string name;
    json board;
    std::vector<std::string> dialogs;
    bool reported_within_a_tick;  // the first box comes within one erase tick of the 0xD0
};

void PrintTo(const StrictCase& c, std::ostream* os) {
    *os << c.name;
}

json LineErrorAt(int after_tx_bytes, double erase_ms) {
    return {{"erase_ms", erase_ms},
            {"faults", {{{"after_tx_bytes", after_tx_bytes}, {"kind", "line_error"}}}}};
}

class StrictBoardRun : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictBoardRun, EndsAsTheBoardAllows) {
    const StrictCase& c = GetParam();
    json scenario = {{"board", c.board}, {"until", 200000}};
    const sim::RunResult r = Simulate(scenario);
    EXPECT_EQ(DialogTexts(r), c.dialogs);
    if (c.reported_within_a_tick) {
        const double confirm = TimeOfFirst(r, "tx", "hex", "D0");
        const double box = TimeOfFirst(r, "dialog");
        ASSERT_GT(confirm, 0);
        EXPECT_GT(box, confirm);
        EXPECT_LE(box - confirm, kEraseTickMs + 1.1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrictBoardRun,
    ::testing::Values(
        // The program reads each echo 50 ms after it moved the line.
        StrictCase{"ResetCircuitInTime", {{"echo_delay_ms", 49}}, {kSuccess}, false},
        StrictCase{"ResetCircuitTooSlow", {{"echo_delay_ms", 50.5}}, {kResetOn}, false},
        // The erase is given 100 ticks of 60 ms before its status is read.
        StrictCase{"EraseWithinItsTicks", {{"erase_ms", 6000}}, {kSuccess}, false},
        StrictCase{"EraseLongerThanItsTicks", {{"erase_ms", 6100}}, {kBusy}, false},
        StrictCase{"LineErrorDuringTheErase",
                   LineErrorAt(kConfirmReceived, 3000),
                   {kLineError, kPortError},
                   true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bw::testing

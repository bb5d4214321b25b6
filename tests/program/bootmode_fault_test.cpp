// Faults of the converter and the line at every stage of the run: an unplug or a line error
// abandons the run through the serial component's silent abort; the process keeps running
// with the window locked, and nothing hangs.

#include <gtest/gtest.h>

#include "bootmode_run_log.h"

namespace bw::testing {
namespace {

const char* kPortError = "ComPortError:  COM5 !";
const char* kLineError = "ComPortLineError:  COM5 !";

struct Stage {
    std::string name;
    int after_tx_bytes;  // bytes the board has received when the fault strikes
};

void PrintTo(const Stage& s, std::ostream* os) {
    *os << s.name;
}

std::vector<Stage> Stages() {
    const SampleFirmware fw = ReadSampleFirmware();
    const int page_stride = 261, first_page = 35;
    const int data_at = first_page + page_stride * fw.CodePages();
    return {
        {"AtOpening", 0},
        {"InSync", 3},
        {"InIdFrame", 20},
        {"AtErase", 32},
        {"InCodePage", first_page + 2 * page_stride + 100},
        {"InDataPage", data_at + page_stride + 50},
    };
}

json Fault(const Stage& s, const char* kind) {
    return {{"board", {{"faults", {{{"after_tx_bytes", s.after_tx_bytes}, {"kind", kind}}}}}}};
}

// An abandoned run: no exit, the mode line never released, the port list, the search button
// and the indicators still disabled.
void ExpectAbandoned(const sim::RunResult& r) {
    EXPECT_EQ(r.end_state, "stalled");
    EXPECT_FALSE(r.exit_code.has_value());
    EXPECT_FALSE(LastWhere(r, "line", "name", "RTS").value_or(json{{"value", true}}).at("value") ==
                 false);
    for (const char* control :
         {"SuchenButton", "ComboBox", "ResetPanel", "ModePanel", "ProgressBar"})
        EXPECT_FALSE(LastEnabled(r, control)) << control;
}

class FaultAtStage : public ::testing::TestWithParam<Stage> {};

TEST_P(FaultAtStage, UnplugAbandonsTheRunSilentlyAfterThePortError) {
    const sim::RunResult r = Simulate(Fault(GetParam(), "unplug"));
    const auto dialogs = DialogTexts(r);
    ASSERT_FALSE(dialogs.empty());
    for (const std::string& text : dialogs) EXPECT_EQ(text, kPortError);
    EXPECT_GE(EventsOf(r, "port_error").size(), 1u);
    ExpectAbandoned(r);
}

TEST_P(FaultAtStage, LineErrorGivesItsTwoMessagesThenAbandons) {
    const sim::RunResult r = Simulate(Fault(GetParam(), "line_error"));
    EXPECT_EQ(DialogTexts(r), (std::vector<std::string>{kLineError, kPortError}));
    EXPECT_FALSE(PortOpenAtEnd(r));
    ExpectAbandoned(r);
}

INSTANTIATE_TEST_SUITE_P(Run, FaultAtStage, ::testing::ValuesIn(Stages()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bw::testing

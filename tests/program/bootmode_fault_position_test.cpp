// A fault of the converter strikes at its byte, also inside a frame: one row per kind of fault
// and per position around the ID-check frame, a code-page frame and a data-page frame, with
// the dialogs the operator sees, how the program ends, the pages the board programmed, and
// how long after the frame's write the first dialog came.
//
// Positions count the frame's bytes that reach the board before the fault strikes:
// "Before" strikes as the command ahead of the frame is due, "First" as the frame's first
// byte is due (none of it arrives), "Middle" inside it, "Last" as its last byte is due (all
// but that one arrive), "After" as the byte after it is due (the whole frame arrived).

#include <gtest/gtest.h>

#include "bootmode_run_log.h"

namespace bw::testing {
namespace {

constexpr double kB = 10.0 / 9.6;  // the wire time of one byte at 9600 baud, 8N1
constexpr double kNotWritten = -1;

const char* kPortError = "ComPortError:  COM5 !";
const char* kLineError = "ComPortLineError:  COM5 !";

std::vector<std::string> Drain(int code) {
    return {"Daten senden konnte nicht ausgeführt werden!  Fehlercode " + std::to_string(code) +
            "\n\n             Datenübertragung abgebrochen!"};
}
const std::vector<std::string> kUnplugged = {kPortError};
const std::vector<std::string> kLineBroken = {kLineError, kPortError};

// Bytes the board has received before each frame's first byte, with the first candidate ID
// accepted: 16 sync bytes, 0xB0, 0x50; then the ID frame (12), 0x70; the erase's 0x50, 0xA7,
// 0xD0, 0x70; then per page 0x50, the frame (259), 0x70.
constexpr int kIdFrameAt = 18;
constexpr int kPageStride = 1 + 259 + 1;
constexpr int PageFrameAt(int page) {
    return 35 + kPageStride * page + 1;
}
constexpr int kCodePage = 0;    // page 8000
constexpr int kDataPage = 130;  // page 2600, the third of the data flash
constexpr int kCodeFrameAt = PageFrameAt(kCodePage);
constexpr int kDataFrameAt = PageFrameAt(kDataPage);

struct Row {
    std::string name;
    const char* kind;
    int after_tx_bytes;
    const char* frame;  // the leading bytes of the frame's write, upper-case hex
    std::vector<std::string> dialogs;
    const char* end_state;
    int pages;         // pages programmed, in the run's order from the first
    double dialog_ms;  // from the frame's write to the first dialog; kNotWritten: never written
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

const char* kId = "F5DFFF0007";
const char* kCode = "418000";
const char* kData = "412600";

// A stalled frame's write returns after its wire time plus 1000 ms with bytes pending; the
// 96 waits of the drain wait after it follow.
constexpr double kStalledPage = 259 * kB + 1000 + 960;
// The ID frame has no drain wait after it: the read status reports the stall. Its request
// first waits for the held-back bytes of the frame (their wire time plus 1000 ms), then
// sticks behind them.
constexpr double StalledId(int arrived) {
    return 12 * kB + 1000 + 50 + (12 - arrived) * kB + 1000 + 960;
}

std::vector<Row> Rows() {
    const int id = kIdFrameAt, code = kCodeFrameAt, data = kDataFrameAt;
    const int before = kDataPage;  // the 128 code pages and the two data pages before
    return {
        // The ID-check frame (12 bytes). Drain-wait codes 11 (clear status before it) and 12
        // (read status after it).
        {"StallBeforeIdFrame", "stall", id - 1, kId, Drain(11), "ended", 0, kNotWritten},
        {"StallAtFirstIdByte", "stall", id, kId, Drain(12), "ended", 0, StalledId(0)},
        {"StallInIdFrame", "stall", id + 6, kId, Drain(12), "ended", 0, StalledId(6)},
        {"StallAtLastIdByte", "stall", id + 11, kId, Drain(12), "ended", 0, StalledId(11)},
        {"StallAfterIdFrame", "stall", id + 12, kId, Drain(12), "ended", 0, 12 * kB + 50 + 960},
        {"UnplugBeforeIdFrame", "unplug", id - 1, kId, kUnplugged, "stalled", 0, kNotWritten},
        {"UnplugAtFirstIdByte", "unplug", id, kId, kUnplugged, "stalled", 0, kNotWritten},
        {"UnplugInIdFrame", "unplug", id + 6, kId, kUnplugged, "stalled", 0, 6 * kB},
        {"UnplugAtLastIdByte", "unplug", id + 11, kId, kUnplugged, "stalled", 0, 11 * kB},
        {"UnplugAfterIdFrame", "unplug", id + 12, kId, kUnplugged, "stalled", 0, 12 * kB},
        {"LineErrorBeforeIdFrame", "line_error", id - 1, kId, kLineBroken, "stalled", 0,
         kNotWritten},
        {"LineErrorAtFirstIdByte", "line_error", id, kId, kLineBroken, "stalled", 0, kNotWritten},
        {"LineErrorInIdFrame", "line_error", id + 6, kId, kLineBroken, "stalled", 0, 12 * kB + 50},
        {"LineErrorAtLastIdByte", "line_error", id + 11, kId, kLineBroken, "stalled", 0,
         12 * kB + 50},
        {"LineErrorAfterIdFrame", "line_error", id + 12, kId, kLineBroken, "stalled", 0,
         12 * kB + 50},

        // The frame of code page 8000 (259 bytes). Codes 17, 18, 19.
        {"StallBeforeCodeFrame", "stall", code - 1, kCode, Drain(17), "ended", 0, kNotWritten},
        {"StallAtFirstCodeByte", "stall", code, kCode, Drain(18), "ended", 0, kStalledPage},
        {"StallInCodeFrame", "stall", code + 100, kCode, Drain(18), "ended", 0, kStalledPage},
        {"StallAtLastCodeByte", "stall", code + 258, kCode, Drain(18), "ended", 0, kStalledPage},
        {"StallAfterCodeFrame", "stall", code + 259, kCode, Drain(19), "ended", 1,
         259 * kB + 300 + 960},
        {"UnplugBeforeCodeFrame", "unplug", code - 1, kCode, kUnplugged, "stalled", 0, kNotWritten},
        {"UnplugAtFirstCodeByte", "unplug", code, kCode, kUnplugged, "stalled", 0, kNotWritten},
        {"UnplugInCodeFrame", "unplug", code + 100, kCode, kUnplugged, "stalled", 0, 100 * kB},
        {"UnplugAtLastCodeByte", "unplug", code + 258, kCode, kUnplugged, "stalled", 0, 258 * kB},
        {"UnplugAfterCodeFrame", "unplug", code + 259, kCode, kUnplugged, "stalled", 1, 259 * kB},
        {"LineErrorBeforeCodeFrame", "line_error", code - 1, kCode, kLineBroken, "stalled", 0,
         kNotWritten},
        {"LineErrorAtFirstCodeByte", "line_error", code, kCode, kLineBroken, "stalled", 0,
         kNotWritten},
        // A line error spoils nothing the board receives: the frame goes on and is programmed;
        // the status request after it reports the error.
        {"LineErrorInCodeFrame", "line_error", code + 100, kCode, kLineBroken, "stalled", 1,
         259 * kB + 300},
        {"LineErrorAtLastCodeByte", "line_error", code + 258, kCode, kLineBroken, "stalled", 1,
         259 * kB + 300},
        {"LineErrorAfterCodeFrame", "line_error", code + 259, kCode, kLineBroken, "stalled", 1,
         259 * kB + 300},

        // The frame of data page 2600 (259 bytes), after every code page and two data pages.
        // Codes 20, 21, 22.
        {"StallBeforeDataFrame", "stall", data - 1, kData, Drain(20), "ended", before, kNotWritten},
        {"StallAtFirstDataByte", "stall", data, kData, Drain(21), "ended", before, kStalledPage},
        {"StallInDataFrame", "stall", data + 128, kData, Drain(21), "ended", before, kStalledPage},
        {"StallAtLastDataByte", "stall", data + 258, kData, Drain(21), "ended", before,
         kStalledPage},
        {"StallAfterDataFrame", "stall", data + 259, kData, Drain(22), "ended", before + 1,
         259 * kB + 300 + 960},
        {"UnplugBeforeDataFrame", "unplug", data - 1, kData, kUnplugged, "stalled", before,
         kNotWritten},
        {"UnplugAtFirstDataByte", "unplug", data, kData, kUnplugged, "stalled", before,
         kNotWritten},
        {"UnplugInDataFrame", "unplug", data + 128, kData, kUnplugged, "stalled", before, 128 * kB},
        {"UnplugAtLastDataByte", "unplug", data + 258, kData, kUnplugged, "stalled", before,
         258 * kB},
        {"UnplugAfterDataFrame", "unplug", data + 259, kData, kUnplugged, "stalled", before + 1,
         259 * kB},
        {"LineErrorBeforeDataFrame", "line_error", data - 1, kData, kLineBroken, "stalled", before,
         kNotWritten},
        {"LineErrorAtFirstDataByte", "line_error", data, kData, kLineBroken, "stalled", before,
         kNotWritten},
        {"LineErrorInDataFrame", "line_error", data + 128, kData, kLineBroken, "stalled",
         before + 1, 259 * kB + 300},
        {"LineErrorAtLastDataByte", "line_error", data + 258, kData, kLineBroken, "stalled",
         before + 1, 259 * kB + 300},
        {"LineErrorAfterDataFrame", "line_error", data + 259, kData, kLineBroken, "stalled",
         before + 1, 259 * kB + 300},
    };
}

// The page addresses of a whole run, in the order programmed.
std::vector<std::string> RunPages() {
    const SampleFirmware fw = ReadSampleFirmware();
    std::vector<std::string> pages;
    auto add = [&](int base, int count) {
        for (int i = 0; i < count; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", base + 256 * i);
            pages.push_back(hex);
        }
    };
    add(fw.code_base, fw.CodePages());
    add(fw.data_base, fw.DataPages());
    return pages;
}

// The time of the first write that starts with `hex`; kNotWritten when there is none.
double WriteTime(const sim::RunResult& r, const std::string& hex) {
    for (const json& e : EventsOf(r, "tx"))
        if (e.at("hex").get<std::string>().rfind(hex, 0) == 0) return e.at("t").get<double>();
    return kNotWritten;
}

class FaultPosition : public ::testing::TestWithParam<Row> {};

TEST_P(FaultPosition, StrikesAtItsByte) {
    const Row& row = GetParam();
    const sim::RunResult r = Simulate(
        {{"board", {{"faults", {{{"after_tx_bytes", row.after_tx_bytes}, {"kind", row.kind}}}}}}});

    EXPECT_EQ(DialogTexts(r), row.dialogs);
    EXPECT_EQ(r.end_state, row.end_state);
    const std::vector<std::string> all = RunPages();
    const std::vector<std::string> pages(all.begin(), all.begin() + row.pages);
    EXPECT_EQ(r.events.back().at("board").at("pages"), json(pages));

    const double written = WriteTime(r, row.frame);
    if (row.dialog_ms == kNotWritten) {
        EXPECT_EQ(written, kNotWritten);
    } else {
        ASSERT_NE(written, kNotWritten);
        EXPECT_NEAR(TimeOfFirst(r, "dialog") - written, row.dialog_ms, kSpanToleranceMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Run, FaultPosition, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bw::testing

// The whole programming run over the sample firmware against a healthy board: every byte on
// the line, the modem lines, what the window shows, the board's flash and the run's duration.

#include <gtest/gtest.h>

#include <cstdio>

#include "bootmode_run_log.h"

namespace bw::testing {
namespace {

// One byte on the wire at 9600 baud, 8N1: ten bit times.
constexpr double kByteMs = 10.0 / 9600 * 1000;
// A single command byte has left the wire by the first 10 ms look of the drain wait.
constexpr double kDrainMs = 10;
// The run's fixed waits in milliseconds of virtual time. The helpers below add them up into the
// expected duration, so changing one here moves every expected span built from it.
constexpr double kEchoSettleMs = 50, kLineHoldMs = 200, kModeReleaseMs = 200;
constexpr double kBootStartMs = 500, kSyncGapMs = 35, kCommandGapMs = 50, kStatusMs = 50;
constexpr double kPhaseShownMs = 1000, kEraseTicks = 100, kEraseTickMs = 60;
constexpr double kPageWriteMs = 300, kAfterPageMs = 50;
constexpr int kSyncBytes = 16, kIdFrameBytes = 12, kPageFrameBytes = 259;

// Three echo settles and two line holds: 3 × 50 + 2 × 200 = 550 ms.
double BootModeEntryMs() {
    return 3 * kEchoSettleMs + 2 * kLineHoldMs;
}

// Boot start, 16 sync bytes of 10 + 35 ms (720 ms), the baud command (60 ms), the ID frame with
// its status (about 182.5 ms) and the phase display: about 2462.5 ms.
double LinkSetUpMs() {
    const double sync = kSyncBytes * (kDrainMs + kSyncGapMs);
    const double baud = kDrainMs + kCommandGapMs;  // the echo is waiting at the first look
    const double id =
        kDrainMs + kCommandGapMs + kIdFrameBytes * kByteMs + kCommandGapMs + kDrainMs + kStatusMs;
    return kBootStartMs + sync + baud + id + kPhaseShownMs;
}

// Clear status, then two command bytes each waited out by a drain look, then 100 bar ticks of 60
// ms, a status look and the phase display: 10 + 50 + 20 + 6000 + 10 + 50 + 1000 = 7140 ms.
double EraseMs() {
    return kDrainMs + kCommandGapMs + 2 * kDrainMs + kEraseTicks * kEraseTickMs + kDrainMs +
           kStatusMs + kPhaseShownMs;
}

double PageMs() {
    return kDrainMs + kCommandGapMs + kPageFrameBytes * kByteMs + kPageWriteMs + kDrainMs +
           kStatusMs + kAfterPageMs;
}

// Each flash phase ends with one phase display. The data phase also shows one at its start, and is
// skipped entirely when the firmware has no data pages. With 128 code pages and 8 data pages this
// comes to about 114,014 ms.
double ExpectedRunMs(const SampleFirmware& fw) {
    double ms = BootModeEntryMs() + LinkSetUpMs() + EraseMs();
    ms += fw.CodePages() * PageMs() + kPhaseShownMs;
    if (fw.DataPages() > 0) ms += kPhaseShownMs + fw.DataPages() * PageMs() + kPhaseShownMs;
    return ms + kEchoSettleMs + kModeReleaseMs;  // the mode line's release at the end
}

// Command 0x41, the page's high address byte and a zero low byte, then the 256 bytes at that
// absolute flash address: 259 bytes. Page 0x8000 gives "418000…". The page must be 256-aligned,
// since the low byte is never sent.
std::string PageFrameHex(const SampleFirmware& fw, int page) {
    std::vector<std::uint8_t> frame = {0x41, static_cast<std::uint8_t>(page >> 8), 0x00};
    frame.insert(frame.end(), fw.flash.begin() + page, fw.flash.begin() + page + 256);
    return Hex(frame.data(), frame.size());
}

// One entry per write call, in order; the test compares entry by entry, so how the bytes are
// grouped into writes matters.
std::vector<std::string> ExpectedWrites(const SampleFirmware& fw) {
    std::vector<std::string> w(kSyncBytes, "00");
    // After the sync zeros: B0 and a clear status, the 12-byte ID frame, a read status, then a
    // clear status, the A7/D0 erase pair and a read status.
    w.insert(w.end(), {"B0", "50", "F5DFFF0007FFFFFFFFFFFFFF", "70", "50", "A7", "D0", "70"});
    auto pages = [&](int base, int count) {
        for (int i = 0; i < count; ++i)
            w.insert(w.end(), {"50", PageFrameHex(fw, base + 256 * i), "70"});
    };
    pages(fw.code_base, fw.CodePages());
    pages(fw.data_base, fw.DataPages());
    return w;
}

// The bar after each page: a single-precision running sum of 100 / pages-in-range.
std::vector<int> PagePositions(int end_value, int base, int pages) {
    // The step is 100 divided by the range's page count. For code, (65535 − 0x8000) / 256 ≈
    // 127.996, giving a step of about 0.7813. The sum is kept in float so each truncation lands
    // where a single-precision sum puts it; after five pages it is 3.906, shown as 3.
    const float step = static_cast<float>(100.0 / ((end_value - base) / 256.0));
    std::vector<int> out;
    float sum = 0;
    for (int i = 0; i < pages; ++i) {
        sum += step;
        out.push_back(static_cast<int>(sum));
    }
    return out;
}

std::vector<int> ExpectedPositions(const SampleFirmware& fw) {
    // The bar counts 0 to 99 during the erase and drops back to 0 before each flash phase. It ends
    // each phase at 100 rather than at the last running sum.
    std::vector<int> p = {0};  // window preparation
    for (int tick = 0; tick < kEraseTicks; ++tick) p.push_back(tick);
    p.push_back(0);
    for (int pos : PagePositions(65535, fw.code_base, fw.CodePages())) p.push_back(pos);
    p.push_back(100);
    if (fw.DataPages() > 0) {
        p.push_back(0);
        for (int pos : PagePositions(11263, fw.data_base, fw.DataPages())) p.push_back(pos);
        p.push_back(100);
    }
    return p;
}

// A single simulated run and firmware, built once and only read by every test, so the suite costs
// one simulation. The raw pointers are owned here and freed in TearDownTestSuite.
class GoldenRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fw_ = new SampleFirmware(ReadSampleFirmware());
        result_ = new sim::RunResult(Simulate(json::object()));
    }
    static void TearDownTestSuite() {
        delete fw_;
        delete result_;
    }
    static const SampleFirmware& fw() { return *fw_; }
    static const sim::RunResult& r() { return *result_; }
    static inline SampleFirmware* fw_ = nullptr;
    static inline sim::RunResult* result_ = nullptr;
};

TEST_F(GoldenRun, SampleFirmwareHasTheUsualLayout) {
    EXPECT_EQ(fw().code_base, 0x8000);
    EXPECT_EQ(fw().data_base, 0x2400);
    EXPECT_EQ(fw().CodePages(), 128);
    EXPECT_EQ(fw().DataPages(), 8);
}

TEST_F(GoldenRun, EndsWithExitCodeZero) {
    EXPECT_EQ(r().end_state, "ended");
    ASSERT_TRUE(r().exit_code.has_value());
    EXPECT_EQ(*r().exit_code, 0);
}

TEST_F(GoldenRun, SendsTheExactByteStream) {
    const auto expected = ExpectedWrites(fw());
    const auto writes = TxWrites(r());
    ASSERT_EQ(writes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(writes[i], expected[i]) << "write " << i;
}

TEST_F(GoldenRun, DrivesTheModemLinesInOrder) {
    EXPECT_EQ(LineChanges(r()), (std::vector<std::string>{"DTR+", "RTS+", "DTR-", "RTS-"}));
}

TEST_F(GoldenRun, ShowsEveryStage) {
    EXPECT_EQ(Labels(RunEvents(r())),
              (std::vector<std::string>{"", "Connect", "Flash löschen", "Flash gelöscht",
                                        "Code-Flash programmieren", "Code-Flash programmiert",
                                        "Daten-Flash programmieren", "Daten-Flash programmiert"}));
}

TEST_F(GoldenRun, MovesTheProgressBar) {
    const auto positions = Positions(RunEvents(r()));
    EXPECT_EQ(positions, ExpectedPositions(fw()));
    // The figures the operator sees on the bar, written out.
    const std::vector<int> code_start = {0, 1, 2, 3, 3, 4};
    const auto code = PagePositions(65535, 0x8000, 128);
    EXPECT_EQ(std::vector<int>(code.begin(), code.begin() + 6), code_start);
    EXPECT_EQ(code.back(), 100);
    EXPECT_EQ(PagePositions(11263, 0x2400, 8), (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
}

TEST_F(GoldenRun, ColoursThePanelsFromTheEchoes) {
    const auto run = RunEvents(r());
    std::vector<std::string> seen;
    for (const json& e : Only(run, "panel"))
        seen.push_back(e.at("name").get<std::string>() + ":" + e.at("color").get<std::string>());
    // The run's own colourings, in order (the indicators may add theirs in between).
    const std::vector<std::string> wanted = {"ResetPanel:clLime", "ModePanel:clLime",
                                             "ResetPanel:clGreen", "ModePanel:clGreen"};
    // A greedy in-order match: any other colourings between the wanted ones are skipped, but the
    // wanted ones must appear in this order.
    std::size_t next = 0;
    for (const auto& s : seen)
        if (next < wanted.size() && s == wanted[next]) ++next;
    EXPECT_EQ(next, wanted.size());
    EXPECT_EQ(PanelColourAtClose(run, "ResetPanel"), "clGreen");
    EXPECT_EQ(PanelColourAtClose(run, "ModePanel"), "clGreen");
}

TEST_F(GoldenRun, PreparesAndRestoresTheWindow) {
    std::vector<std::string> seen;
    for (const json& e : Only(RunEvents(r()), "enabled"))
        seen.push_back(e.at("control").get<std::string>() +
                       (e.at("value").get<bool>() ? "+" : "-"));
    EXPECT_EQ(seen, (std::vector<std::string>{"SuchenButton-", "ResetPanel-", "ModePanel-",
                                              "ProgressBar-", "ComboBox-", "ResetPanel+",
                                              "ModePanel+", "ProgressBar+", "ComboBox+"}));
}

// Collects only the closing events, so the order of beep, mode-line release, dialog, port close
// and exit is checked without the events around them.
TEST_F(GoldenRun, EndsWithBeepReleaseSuccessDialogCloseExit) {
    std::vector<std::string> tail;
    for (const json& e : RunEvents(r())) {
        const std::string ev = e.at("ev");
        if (ev == "beep" || ev == "dialog" || ev == "exit") tail.push_back(ev);
        if (ev == "line" && e.at("name") == "RTS" && e.at("value") == false) tail.push_back("RTS-");
        if (ev == "port" && e.at("action") == "close") tail.push_back("close");
    }
    EXPECT_EQ(tail, (std::vector<std::string>{"beep", "RTS-", "dialog", "close", "exit"}));
    const auto dialogs = EventsOf(r(), "dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].at("type"), "information");
    EXPECT_EQ(dialogs[0].at("caption"), "Information");
    EXPECT_EQ(dialogs[0].at("text"), "Programmierung erfolgreich beendet!");
}

// The flash is indexed by absolute address, so a byte-for-byte match also covers the pages'
// placement.
TEST_F(GoldenRun, LeavesTheFirmwareInTheBoardsFlash) {
    ASSERT_EQ(r().flash.size(), fw().flash.size());
    for (std::size_t a = 0; a < fw().flash.size(); ++a)
        ASSERT_EQ(r().flash[a], fw().flash[a]) << "address " << std::hex << a;
    const json board = r().events.back().at("board");
    EXPECT_TRUE(board.at("erased").get<bool>());
    EXPECT_EQ(board.at("pages").size(),
              static_cast<std::size_t>(fw().CodePages() + fw().DataPages()));
    // The last data page is 0x2400 + 7 × 256 = 0x2B00.
    EXPECT_EQ(board.at("pages").front(), "8000");
    EXPECT_EQ(board.at("pages").back(), "2B00");
}

TEST_F(GoldenRun, TakesTheSumOfItsWaitsAndWireTimes) {
    // The span starts at the first DTR change, so the time before boot-mode entry is outside it,
    // matching ExpectedRunMs, which also starts there.
    const double start = TimeOfFirst(r(), "line", "name", "DTR");
    const double end = TimeOfFirst(r(), "exit");
    ASSERT_GE(start, 0);
    ASSERT_GE(end, 0);
    const double expected = ExpectedRunMs(fw());
    std::printf("[ figures  ] programming run: %.4f ms of virtual time (expected %.4f ms)\n",
                end - start, expected);
    EXPECT_NEAR(end - start, expected, kSpanToleranceMs);
}

}  // namespace
}  // namespace bw::testing

// Every way a programming run can fail against the board, one row each: the messages in their
// order, whether the mode line was released, which lines were left raised, and the end.

#include <gtest/gtest.h>

#include <optional>

#include "bootmode_run_log.h"

namespace bw::testing {
namespace {

// These texts are compared whole against the dialog events, so every space, line break and
// exclamation mark must match the program's own messages.
const char* kResetOn =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
const char* kResetOff =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"aus\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
const char* kMode =
    "Keine Rückmeldung vom \"Mode\"-Befehl erhalten!\n\n        Datenübertragung abgebrochen!";
const char* kBaudWrong =
    "Baudrate wurde vom LCD-Board nicht bestätigt!\n\n      Datenübertragung abgebrochen!";
const char* kBaudTimeout =
    "Zeitüberschreitung beim Baudrate ermitteln!\n\n      Datenübertragung abgebrochen!";
const char* kIdNotChecked = "ID nicht geprüft!";
const char* kIdMismatch = "ID nicht abgestimmt!";
const char* kBusy = "Flash in Bearbeitung!";
const char* kEraseError = "Flash löschen mit Fehler beendet!";
const char* kProgramError = "Flash programmieren mit Fehler beendet!!";
const char* kSuccess = "Programmierung erfolgreich beendet!";

// Builds the message for an output that never drained, with its error code. In the rows, the code
// grows with the step at which the stall falls: 9 at opening and sync, up to 22 at a data page's
// read-status.
std::string Drain(int code) {
    return "Daten senden konnte nicht ausgeführt werden!  Fehlercode " + std::to_string(code) +
           "\n\n             Datenübertragung abgebrochen!";
}

// Where each step's first byte goes on the line (bytes received by the board before it), with
// the first candidate ID accepted.
constexpr int kBaudAt = 16, kIdClearAt = 17, kIdFrameAt = 18, kIdStatusAt = 30;
// The ID frame takes 12 bytes, 18 to 29, so its read-status lands at 30. The erase's clear,
// command, confirmation and read-status are one byte each, at 31 to 34.
constexpr int kEraseClearAt = 31, kEraseAt = 32, kConfirmAt = 33, kEraseStatusAt = 34;
constexpr int kFirstPageAt = 35, kPageStride = 1 + 259 + 1;  // clear, frame, read status

// Offset of a page's first byte (its clear) on the line, counted from the first code page. For
// example, PageAt(3) = 35 + 261 * 3 = 818, so PageAt(3) + 1 is that page's frame and PageAt(3) +
// 260 its read-status.
int PageAt(int page) {
    return kFirstPageAt + kPageStride * page;
}
// Read-status commands of the run: 1 for the ID check, 2 after the erase, then one per page.
std::string StatusAfterPage(int page) {
    // Returns a string because it is used as a key of the board's "status_replies" object. For
    // example, page 4 gives "7".
    return std::to_string(3 + page);
}

// Board block whose output stops draining once the board has received the given number of bytes.
json Stall(int after_tx_bytes) {
    return {{"faults", {{{"after_tx_bytes", after_tx_bytes}, {"kind", "stall"}}}}};
}

// One row of the table: the board block fed to the simulator, the dialog texts in order, the beep
// count, and the expected line and panel state.
struct FailureCase {
    std::string name;
    json board;
    std::vector<std::string> dialogs;
    int beeps;
    bool rts_released;                  // the failure tail (or the success end) lowered RTS
    std::set<std::string> left_raised;  // lines still raised when the process ended
    std::string mode_panel;             // mode_lamp's colour when the port closed ("": any)
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Reads the sample firmware so the data-page offsets follow its real page counts. The data pages
// start right after the code pages, and last_data_page counts from zero across both kinds.
std::vector<FailureCase> FailureCases() {
    const SampleFirmware fw = ReadSampleFirmware();
    const int data_at = PageAt(fw.CodePages());
    const int last_data_page = fw.CodePages() + fw.DataPages() - 1;
    const std::set<std::string> none, dtr = {"DTR"}, rts = {"RTS"};
    return {
        // Boot-mode entry.
        {"NoResetEcho", {{"dsr", "off"}}, {kResetOn}, 1, false, dtr, ""},
        {"ResetEchoStuck", {{"dsr", "on"}}, {kResetOff}, 1, false, rts, "clLime"},
        {"NoModeEcho", {{"cts", "off"}}, {kMode}, 1, true, dtr, "clGreen"},
        // Link set-up.
        {"NoBaudAnswer", {{"baud_reply", ""}}, {kBaudTimeout}, 1, true, none, "clGreen"},
        {"BaudAnswerTooLate", {{"reply_delay_ms", 1019}}, {kBaudTimeout}, 1, true, none, ""},
        {"BaudEchoAtLastLookThenSilentStatus",
         {{"reply_delay_ms", 1017}},
         {kIdNotChecked},
         1,
         false,
         rts,
         ""},
        {"WrongBaudAnswer", {{"baud_reply", "55"}}, {kBaudWrong}, 1, true, none, ""},
        {"WrongByteBeforeEcho", {{"baud_reply", "55B0"}}, {kBaudWrong}, 1, true, none, ""},
        {"NoBaudAnswerCtsOn",
         {{"baud_reply", ""}, {"cts", "on"}},
         {kBaudTimeout},
         1,
         true,
         none,
         "clLime"},
        {"NeitherIdCode", {{"id", "neither"}}, {kIdMismatch}, 1, false, rts, ""},
        {"SilentSecondIdStatus",
         {{"id", "neither"}, {"status_replies", {{"2", ""}}}},
         {kIdNotChecked},
         1,
         false,
         rts,
         ""},
        {"SingleByteIdStatus",
         {{"id", "neither"}, {"status_replies", {{"2", "80"}}}},
         {kIdNotChecked},
         1,
         false,
         rts,
         ""},
        {"IdVerifiedWithStrayBit",
         {{"status_replies", {{"1", "808C"}, {"2", "808C"}}}},
         {},
         1,
         false,
         rts,
         ""},
        // Erase and pages.
        {"EraseStatusAllErrors",
         {{"status_replies", {{"2", "30"}}}},
         {kBusy, kEraseError, kProgramError},
         1,
         false,
         rts,
         ""},
        {"EraseStatusReadyWithStrayBit",
         {{"status_replies", {{"2", "81"}}}},
         {},
         1,
         false,
         rts,
         ""},
        {"EraseStatusMissing", {{"status_replies", {{"2", ""}}}}, {kBusy}, 1, false, rts, ""},
        {"FifthCodePageFails",
         {{"status_replies", {{StatusAfterPage(4), "90"}}}},
         {kProgramError},
         1,
         false,
         rts,
         ""},
        {"LastDataPageFails",
         {{"status_replies", {{StatusAfterPage(last_data_page), "A0"}}}},
         {kEraseError},
         1,
         false,
         rts,
         ""},
        // The end of the run.
        {"CtsTiedOn", {{"cts", "on"}}, {}, 1, true, none, "clLime"},
        {"CtsSticks", {{"cts", "sticks"}}, {}, 1, true, none, "clLime"},
        // More bytes than CommandBuffer holds: the first two are judged, the rest discarded.
        {"LongStatusAnswer",
         {{"status_replies", {{"2", "80" + std::string(2 * 99, '0')}}}},
         {kSuccess},
         1,
         true,
         none,
         "clGreen"},
        {"SecondStatusByteIgnored",
         {{"status_replies", {{"2", "80FF"}}}},
         {kSuccess},
         1,
         true,
         none,
         "clGreen"},
        // The output stops draining at each step that waits for it.
        {"StallAtOpening", Stall(0), {Drain(9)}, 1, true, none, "clGreen"},
        {"StallInSync", Stall(5), {Drain(9)}, 1, true, none, ""},
        {"StallAtBaudCommand", Stall(kBaudAt), {Drain(10)}, 1, true, none, ""},
        {"StallBeforeIdFrame", Stall(kIdClearAt), {Drain(11)}, 1, true, none, ""},
        // A frame has no drain wait of its own: the read-status after it reports the stall.
        {"StallAtIdFrame", Stall(kIdFrameAt), {Drain(12)}, 1, true, none, ""},
        // The output stops inside the frame: the rest of it never reaches the board.
        {"StallWhileIdFrameOnTheWire", Stall(kIdFrameAt + 3), {Drain(12)}, 1, true, none, ""},
        {"StallAtIdStatus", Stall(kIdStatusAt), {Drain(12)}, 1, true, none, ""},
        {"StallBeforeErase", Stall(kEraseClearAt), {Drain(13)}, 1, true, none, ""},
        {"StallAtErase", Stall(kEraseAt), {Drain(14)}, 1, true, none, ""},
        {"StallAtEraseConfirmation", Stall(kConfirmAt), {Drain(15)}, 1, true, none, ""},
        {"StallAtEraseStatus", Stall(kEraseStatusAt), {Drain(16)}, 1, true, none, ""},
        {"StallBeforeCodePage", Stall(PageAt(3)), {Drain(17)}, 1, true, none, ""},
        {"StallAtCodePageFrame", Stall(PageAt(3) + 1), {Drain(18)}, 1, true, none, ""},
        {"StallWhileCodePageOnTheWire", Stall(PageAt(3) + 1 + 100), {Drain(18)}, 1, true, none, ""},
        {"StallAtCodePageStatus", Stall(PageAt(3) + 260), {Drain(19)}, 1, true, none, ""},
        {"StallBeforeDataPage", Stall(data_at), {Drain(20)}, 1, true, none, ""},
        {"StallAtDataPageFrame", Stall(data_at + 1), {Drain(21)}, 1, true, none, ""},
        {"StallAtDataPageStatus", Stall(data_at + 260), {Drain(22)}, 1, true, none, "clGreen"},
    };
}

// Fixture for the table: each row runs once with only its board block in the scenario.
class RunFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunFailure, ReportsReleasesAndEnds) {
    const FailureCase& c = GetParam();
    const sim::RunResult r = Simulate({{"board", c.board}});
    // The beep count and the mode-panel colour are taken from the run's events, not from the whole
    // event stream.
    const auto run = RunEvents(r);

    EXPECT_EQ(DialogTexts(r), c.dialogs);
    EXPECT_EQ(CountOf(run, "beep"), c.beeps);
    // When no RTS event exists, value_or supplies a raised value, so the run counts as not having
    // released RTS.
    EXPECT_EQ(
        LastWhere(r, "line", "name", "RTS").value_or(json{{"value", true}}).at("value") == false,
        c.rts_released);
    EXPECT_EQ(LinesLeftRaised(r), c.left_raised);
    // An empty mode_panel skips this check for rows whose panel colour at close is not pinned.
    if (!c.mode_panel.empty()) {
        EXPECT_EQ(PanelColourAtClose(run, "ModePanel"), c.mode_panel);
    }
    EXPECT_EQ(r.end_state, "ended");
    // A board that answered more than asked still succeeds; every failed run ends with 1.
    const bool succeeded = c.dialogs == std::vector<std::string>{kSuccess};
    EXPECT_EQ(r.exit_code, std::optional<int>(succeeded ? 0 : 1));
    // Every row, failing or not, must leave the port closed at the end.
    EXPECT_FALSE(PortOpenAtEnd(r));
}

// The row names become the test names, so they must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Board, RunFailure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Details that a row cannot hold.

TEST(RunFailureDetail, MissingResetEchoSendsNothingAndRaisesNoModeLine) {
    // With DSR off, the reset command gets no echo.
    const sim::RunResult r = Simulate({{"board", {{"dsr", "off"}}}});
    EXPECT_TRUE(TxWrites(r).empty());
    // DTR is raised once and never lowered, and RTS is never touched.
    EXPECT_EQ(LineChanges(r), (std::vector<std::string>{"DTR+"}));
    const auto run = RunEvents(r);
    EXPECT_EQ(PanelColourAtClose(run, "ResetPanel"), "clGreen");
    // The progress position is back at zero and the label is empty after the failure.
    EXPECT_EQ(Positions(run).back(), 0);
    EXPECT_EQ(Labels(run).back(), "");
}

// Measures from the last RTS change to the first exit event. The span is 250 ms when CTS is off,
// and only 50 ms when it is tied on or sticks.
TEST(RunFailureDetail, ModeLineReleaseWaitsOnlyWhenTheEchoDrops) {
    struct Row {
        json board;
        double release_to_exit;
    };
    for (const Row& row : {Row{{{"cts", "off"}}, 250.0}, Row{{{"cts", "sticks"}}, 50.0},
                           Row{{{"cts", "on"}, {"baud_reply", ""}}, 50.0}}) {
        const sim::RunResult r = Simulate({{"board", row.board}});
        const auto released = LastWhere(r, "line", "name", "RTS");
        ASSERT_TRUE(released.has_value()) << row.board;
        EXPECT_NEAR(TimeOfFirst(r, "exit") - released->at("t").get<double>(), row.release_to_exit,
                    kSpanToleranceMs)
            << row.board;
    }
}

TEST(RunFailureDetail, BaudTimeoutComesAtTheNinetySeventhLook) {
    // An empty baud_reply means the board never answers the baud byte.
    const sim::RunResult r = Simulate({{"board", {{"baud_reply", ""}}}});
    const double sent = TimeOfFirst(r, "tx", "hex", "B0");
    // The expected span is 10 + 50 + 96 * 10 = 1020 ms from sending the baud byte to the timeout
    // dialog.
    const double reported = TimeOfFirst(r, "dialog");
    // 10 ms drain, 50 ms, then 96 waits of 10 ms between 97 looks.
    EXPECT_NEAR(reported - sent, 10 + 50 + 96 * 10, kSpanToleranceMs);
}

TEST(RunFailureDetail, DrainWaitGivesUpAfterNinetySixWaits) {
    // The stall starts at the baud byte, so the drain wait fails 96 * 10 = 960 ms after that byte
    // is sent.
    const sim::RunResult r = Simulate({{"board", Stall(kBaudAt)}});
    EXPECT_NEAR(TimeOfFirst(r, "dialog") - TimeOfFirst(r, "tx", "hex", "B0"), 96 * 10,
                kSpanToleranceMs);
}

// Bytes the board sends during sync are not taken as the baud echo, even when they equal it. With
// "B0B0" as noise and no reply, the run still times out, and with other noise the run succeeds.
TEST(RunFailureDetail, SyncNoiseIsNoEcho) {
    const sim::RunResult r =
        Simulate({{"board", {{"noise_during_sync", "B0B0"}, {"baud_reply", ""}}}});
    EXPECT_EQ(DialogTexts(r), (std::vector<std::string>{kBaudTimeout}));
    const sim::RunResult ok = Simulate({{"board", {{"noise_during_sync", "1234"}}}});
    EXPECT_EQ(DialogTexts(ok), (std::vector<std::string>{kSuccess}));
}

TEST(RunFailureDetail, SecondIdCodeAcceptedWithoutAMessage) {
    const sim::RunResult r = Simulate({{"board", {{"id", "second"}}}});
    EXPECT_EQ(DialogTexts(r), (std::vector<std::string>{kSuccess}));
    const auto writes = TxWrites(r);
    // Takes the eight writes from the baud byte onward. Up to kBaudAt each byte is its own write,
    // so the byte offset serves as an index here.
    const std::vector<std::string> link(writes.begin() + kBaudAt, writes.begin() + kBaudAt + 8);
    // The baud byte is followed by a clear, an ID frame and a read-status for each candidate. The
    // final clear starts the erase, which shows the second candidate was accepted.
    EXPECT_EQ(link, (std::vector<std::string>{"B0", "50", "F5DFFF0007FFFFFFFFFFFFFF", "70", "50",
                                              "F5DFFF000700000000000000", "70", "50"}));
}

TEST(RunFailureDetail, RejectedPageStopsTheRun) {
    // Read-status "7" is the one after page 4, the fifth code page.
    const sim::RunResult r =
        Simulate({{"board", {{"status_replies", {{StatusAfterPage(4), "90"}}}}}});
    // The last event carries the board's state at the end. It received pages 0 to 4 and nothing
    // after the rejected one.
    const json board = r.events.back().at("board");
    EXPECT_EQ(board.at("pages").size(), 5u);
    // No label names the data flash, so the run never reached its data pages.
    for (const std::string& label : Labels(RunEvents(r)))
        EXPECT_EQ(label.find("Daten-Flash"), std::string::npos);
}

TEST(RunFailureDetail, MissingFirmwareEndsBeforeTheWindowIsPrepared) {
    // Setting the firmware to null removes it from the scenario.
    const sim::RunResult r = Simulate({{"firmware", nullptr}});
    EXPECT_EQ(r.exit_code, std::optional<int>(1));
    EXPECT_TRUE(LineChanges(r).empty());
    EXPECT_TRUE(TxWrites(r).empty());
    // The ComboBox is never enabled or disabled, so the run stopped before the window was set up.
    for (const json& e : Only(RunEvents(r), "enabled")) EXPECT_NE(e.at("control"), "ComboBox");
}

}  // namespace
}  // namespace bw::testing

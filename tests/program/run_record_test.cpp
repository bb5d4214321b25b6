// The run records of --log FILE: one JSON line per programming run, whole, with the fields a
// bench keeps, for each way a run ends; and what makes no record.

#include "record/run_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/linux_services.h"
#include "sim_fixture.h"

namespace bw::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test its own record file in the temp directory, named by process id and test name, so
// tests in parallel processes and the parameterised rows never share one file.
class RunRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test's name holds a '/', as in "SayHowTheRunEnded/NoFile", which would
        // turn the file name into a subfolder.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() /
                ("bw-records-" + std::to_string(::getpid()) + "-" + name + ".jsonl");
        // Removes a file left by an earlier process with the same id, so Records sees only this
        // test's lines.
        fs::remove(path_);
    }
    void TearDown() override { fs::remove(path_); }

    sim::RunResult Run(json scenario) {
        // Replaces any "args" the scenario carries, so a test that needs more options than --log
        // has to call Simulate itself, as ALabelNamesTheBoard does.
        scenario["args"] = json::array({"--log", path_.string()});
        return Simulate(scenario);
    }

    std::vector<json> Records() const {
        std::vector<json> records;
        std::ifstream in(path_);
        // Each line must be one whole JSON value; a torn line makes json::parse fail, and the test
        // with it.
        for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
        return records;
    }

    fs::path path_;
};

TEST_F(RunRecords, ASuccessfulRunLeavesOneWholeRecord) {
    const sim::RunResult r = Run(json::object());
    EXPECT_EQ(r.exit_code, 0);
    const std::vector<json> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const json& rec = records[0];
    EXPECT_EQ(rec["result"], "ok");
    EXPECT_EQ(rec["message"], "Programmierung erfolgreich beendet!");
    EXPECT_EQ(rec["pages"], 136);
    EXPECT_EQ(rec["mode"], "normal");
    EXPECT_EQ(rec["program"], "7.3");
    EXPECT_EQ(rec["host"], "SIM");
    EXPECT_EQ(rec["converter"],
              json({{"serial", "A6008isP"}, {"location", nullptr}, {"port", "COM5"}}));
    EXPECT_EQ(rec["firmware"]["path"], "C:\\Flash\\Firmware.mot");
    EXPECT_EQ(rec["firmware"]["sha256"].get<std::string>().size(), 64u);
    // The run starts with the file stage (the first tick, t = 1000 plus the search) and ends
    // when the success box opens.
    EXPECT_EQ(rec["started"].get<std::string>().substr(0, 20), "2026-01-01T00:00:01.");
    const std::optional<json> box = LastWhere(r, "dialog", "type", "information");
    ASSERT_TRUE(box);
    const std::string started = rec["started"].get<std::string>();
    // Characters 17–18 of the timestamp are the seconds and 20–22 the milliseconds:
    // "…T00:00:01.250Z" gives 1 * 1000 + 250 = 1250, the same scale as the simulator's t. Hours
    // and minutes are dropped, so this holds only while the run starts and ends in the first
    // minute.
    const double started_t =
        std::stod(started.substr(17, 2)) * 1000 + std::stod(started.substr(20, 3));
    // One millisecond of slack, because started keeps only whole milliseconds.
    EXPECT_NEAR(rec["duration_ms"].get<double>(), box->at("t").get<double>() - started_t, 1.0);
}

// One row per way a run ends, checked against the single record that run leaves.
struct EndingCase {
    const char* name;
    json scenario;
    const char* result;
    const char* message;
    int pages;
    std::optional<int> exit_code;  // none: the window stays (a run abandoned by a port failure)
    const char* code;              // how it ended, for scripts
};

// Mixing the fixture with WithParamInterface gives every row its own record file and the Run
// helper.
class RunRecordEndings : public RunRecords, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RunRecordEndings, SayHowTheRunEnded) {
    const EndingCase& c = GetParam();
    const sim::RunResult r = Run(c.scenario);
    EXPECT_EQ(r.exit_code, c.exit_code);
    const std::vector<json> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["result"], c.result);
    EXPECT_EQ(records[0]["message"], c.message);
    EXPECT_EQ(records[0]["pages"], c.pages);
    EXPECT_EQ(records[0]["code"], c.code);
    // Without --label the record still has a label field, and it is null.
    EXPECT_EQ(records[0]["label"], nullptr);
}

// Every ending, even Unplugged, where the process does not exit, must still leave exactly one
// record; the row's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, RunRecordEndings,
    ::testing::Values(
        EndingCase{"NoFile",
                   {{"firmware", nullptr}},
                   "failed",
                   "Datei \"Firmware.mot\" kann nicht geöffnet werden!",
                   0,
                   1,
                   "firmware_unreadable"},
        EndingCase{"NoResetEcho",
                   {{"board", {{"dsr", "off"}}}},
                   "failed",
                   "Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        "
                   "Datenübertragung abgebrochen!",
                   0,
                   1,
                   "reset_no_echo"},
        EndingCase{"IdRejected",
                   {{"board", {{"id", "neither"}}}},
                   "failed",
                   "ID nicht abgestimmt!",
                   0,
                   1,
                   "id_rejected"},
        EndingCase{"SecondPageRejected",
                   {{"board", {{"status_replies", {{"4", "9000"}}}}}},
                   "failed",
                   "Flash programmieren mit Fehler beendet!!",
                   1,
                   1,
                   "program_failed"},
        EndingCase{"ModeEchoStuck",
                   {{"board", {{"cts", "sticks"}}}},
                   "failed",
                   "",
                   136,
                   1,
                   "mode_still_on"},
        EndingCase{"Unplugged",
                   {{"board", {{"faults", {{{"after_tx_bytes", 40}, {"kind", "unplug"}}}}}}},
                   "failed",
                   "ComPortError:  COM5 !",
                   0,
                   std::nullopt,
                   "port_error"},
        // The window closed in the middle of the code flash: the port goes with it, the run
        // fails at its next call, and its record says it was cancelled by the close, with no
        // text of its own.
        EndingCase{"WindowClosed",
                   {{"operator", {{{"at", 30000}, {"do", "close"}}}}},
                   "cancelled",
                   "Abgebrochen: Fenster geschlossen",
                   26,
                   1,
                   "cancelled"}),
    [](const auto& info) { return std::string(info.param.name); });

// --label puts the board's own identity into its record, as given.
TEST_F(RunRecords, ALabelNamesTheBoard) {
    // Built by hand, because Run would overwrite the args and drop --label.
    json scenario = json::object();
    scenario["args"] = json::array({"--log", path_.string(), "--label", "LCD-0042 Ä"});
    // The run's own result is not checked here; only its record matters.
    Simulate(scenario);
    const std::vector<json> records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Valid UTF-8 such as the "Ä" is kept as it is, not escaped.
    EXPECT_EQ(records[0]["label"], "LCD-0042 Ä");
    EXPECT_EQ(records[0]["code"], "ok");
}

// Every text a run can end with has its code; the reader's own texts are a damaged file.
TEST(RunRecordFields, CodeOfEachEnding) {
    // No run is simulated: the code comes from result, stage and texts alone, through RecordLine.
    struct Case {
        RunResult result;
        RunStage stage;
        std::vector<std::string> texts;
        const char* code;
    };
    // Several texts can share one code, as both file errors give firmware_damaged. The mismatch
    // row's digest is just "00", so the code is chosen without checking for a 64-digit digest.
    const Case cases[] = {
        {RunResult::kSucceeded,
         RunStage::kModeRelease,
         {"Programmierung erfolgreich beendet!"},
         "ok"},
        {RunResult::kFailed, RunStage::kFile, {"Checksummen-Fehler!"}, "firmware_damaged"},
        {RunResult::kFailed, RunStage::kFile, {"Unerwartetes Dateiende!"}, "firmware_damaged"},
        {RunResult::kFailed,
         RunStage::kFile,
         {"Firmware.mot ist nicht die erwartete Firmware!\nSHA-256: 00"},
         "firmware_mismatch"},
        {RunResult::kFailed,
         RunStage::kBootMode,
         {"Keine Rückmeldung vom \"Mode\"-Befehl erhalten!"},
         "mode_no_echo"},
        {RunResult::kFailed,
         RunStage::kLink,
         {"Daten senden konnte nicht ausgeführt werden!  Fehlercode 19"},
         "transmit_timeout"},
        {RunResult::kFailed,
         RunStage::kLink,
         {"Baudrate wurde vom LCD-Board nicht bestätigt!"},
         "baud_not_confirmed"},
        {RunResult::kFailed,
         RunStage::kLink,
         {"Zeitüberschreitung beim Baudrate ermitteln!"},
         "baud_timeout"},
        {RunResult::kFailed, RunStage::kLink, {"ID nicht geprüft!"}, "id_not_checked"},
        {RunResult::kFailed, RunStage::kErase, {"Flash in Bearbeitung!"}, "flash_busy"},
        {RunResult::kFailed,
         RunStage::kErase,
         {"Flash löschen mit Fehler beendet!"},
         "erase_failed"},
        {RunResult::kFailed, RunStage::kCodeFlash, {"ComPortLineError:  COM5 !"}, "line_error"},
        {RunResult::kCancelled, RunStage::kCodeFlash, {}, "cancelled"},
    };
    // A fresh RunRecord per case, so no field set for an earlier case carries over.
    for (const Case& c : cases) {
        RunRecord record;
        record.result = c.result;
        record.stage = c.stage;
        record.texts = c.texts;
        EXPECT_EQ(json::parse(RecordLine(record))["code"], c.code) << c.code;
    }
}

TEST_F(RunRecords, AFailedSearchMakesNoRecord) {
    // With only a free COM1 and the simulation stopped at 5000, no converter is found; the program
    // stays idle and writes nothing, as a record exists only for a run that started.
    const sim::RunResult r = Run({{"ports", {{"COM1", "free"}}}, {"until", 5000}});
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(r.end_state, "idle");
}

TEST_F(RunRecords, AFileThatCannotBeAppendedToIsAUsageError) {
    fs::create_directory(path_);  // a folder where the file should be
    const sim::RunResult r = Run(json::object());
    fs::remove(path_);
    EXPECT_EQ(r.exit_code, 2);
    // No "port" event shows that the refusal came before any port was opened.
    EXPECT_EQ(EventsOf(r, "port").size(), 0u) << "nothing opened";
    EXPECT_NE(r.usage_error.find("--log"), std::string::npos);
}

// Several writers append to one file: every line stays whole, none torn or interleaved.
TEST_F(RunRecords, AppendsOfSeveralWritersNeverInterleave) {
    // Four writers each append 200 lines of 3000 bytes, 800 in all, opening the file anew for
    // every line so that opens and appends of different threads overlap.
    constexpr int kWriters = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            // Each writer repeats its own letter, 'a' to 'd', so a line holding two letters shows
            // that bytes of two writers were mixed.
            const std::string line = std::string(3000, static_cast<char>('a' + w)) + "\n";
            for (int i = 0; i < kLines; ++i) {
                auto file = OpenLinuxAppendFile(path_.string());
                // An ASSERT failing here only leaves this thread's lambda; the count below then
                // fails as well.
                ASSERT_TRUE(file && file->Append(line));
            }
        });
    }
    for (std::thread& t : writers) t.join();
    std::ifstream in(path_);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        // Any other length means a line was torn apart or two were joined.
        ASSERT_EQ(line.size(), 3000u);
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "a torn line";
    }
    // The total shows that no append was lost.
    EXPECT_EQ(count, kWriters * kLines);
}

TEST(RunRecordFields, IsoUtc) {
    // 1767225600000 ms is 20454 days after the epoch, the start of 2026-01-01; adding 86399999,
    // one day less one millisecond, must give 23:59:59.999 without rolling over into the next day.
    EXPECT_EQ(IsoUtc(1767225600000), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(IsoUtc(1767225600000 + 86399999), "2026-01-01T23:59:59.999Z");
    // 951782400000 ms is day 11016, the leap day of 2000, so the calendar must handle a century
    // year that is a leap year.
    EXPECT_EQ(IsoUtc(951782400000), "2000-02-29T00:00:00.000Z");
    EXPECT_EQ(IsoUtc(0), "1970-01-01T00:00:00.000Z");
}

}  // namespace
}  // namespace bw::testing

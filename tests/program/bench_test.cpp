// A bench: --all programs every converter found by its own run on its own port, side by side;
// --watch also those plugged in later. Each run is the single run on its port (the same bytes
// at the same moments), shown in its row instead of message boxes, and leaves its record.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sim_fixture.h"

namespace bw::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSuccess = "Programmierung erfolgreich beendet!";
const std::string kTail = "#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";

// A PC with one converter per (serial, port), each with a board behind it.
json Bench(const std::vector<std::pair<std::string, std::string>>& converters) {
    json scenario;
    json serial_ports = json::array({"COM1"});
    json devices = json::array({"C:", "COM1"});
    json registry = json::object();
    json ports = {{"COM1", "free"}};
    for (const auto& [serial, port] : converters) {
        serial_ports.push_back(port);
        devices.push_back("FTDIBUS#VID_0403+PID_6001+" + serial + "A" + kTail);
        registry["System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" + serial +
                 "A\\0000\\Device Parameters"] = {{"PortName", port}};
        ports[port] = "board";
    }
    scenario["serial_ports"] = serial_ports;
    scenario["device_names"] = devices;
    scenario["registry"] = registry;
    scenario["ports"] = ports;
    return scenario;
}

const std::vector<std::pair<std::string, std::string>> kThree = {
    {"A6008isP", "COM5"}, {"B7119jtQ", "COM7"}, {"C8220kuR", "COM8"}};

// Every event of one kind on one port, in order.
std::vector<json> OnPort(const sim::RunResult& r, const std::string& ev, const std::string& port) {
    std::vector<json> out;
    for (const json& e : EventsOf(r, ev))
        if (e.value("port", "") == port) out.push_back(e);
    return out;
}

std::vector<std::string> LabelsOn(const sim::RunResult& r, const std::string& port) {
    std::vector<std::string> out;
    for (const json& e : OnPort(r, "label", port)) out.push_back(e.at("text"));
    return out;
}

const sim::BoardAtEnd* BoardOn(const sim::RunResult& r, const std::string& port) {
    for (const sim::BoardAtEnd& b : r.boards)
        if (b.port == port) return &b;
    return nullptr;
}

class BenchRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("bw-bench-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string LogPath() const { return (dir_ / "runs.jsonl").string(); }

    // The window of a bench stays after its round until it is closed: an operator who closes
    // it once every run has long ended, unless the scenario has an operator of its own.
    sim::RunResult Run(json scenario, std::vector<std::string> args) {
        args.push_back("--log");
        args.push_back(LogPath());
        scenario["args"] = args;
        if (!scenario.contains("operator"))
            scenario["operator"] = {{{"at", kClosedAfterTheRound}, {"do", "close"}}};
        return Simulate(scenario);
    }

    static constexpr double kClosedAfterTheRound = 300000;

    std::map<std::string, json> RecordsByPort() const { return RecordsByPortIn(LogPath()); }

    static std::map<std::string, json> RecordsByPortIn(const std::string& path) {
        std::map<std::string, json> records;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            json rec = json::parse(line);
            records[rec["converter"]["port"]] = rec;
        }
        return records;
    }

    std::size_t RecordCount() const {
        std::ifstream in(LogPath());
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }

    fs::path dir_;
};

TEST_F(BenchRuns, AllProgramsEveryConverterSideBySideAndSumsUp) {
    json scenario = Bench(kThree);
    scenario["boards"] = {{"COM7", {{"id", "neither"}}}};
    const sim::RunResult r = Run(scenario, {"--all"});

    EXPECT_EQ(r.exit_code, 1);  // one run failed
    EXPECT_TRUE(EventsOf(r, "dialog").empty()) << "a bench opens no message box";
    for (const char* port : {"COM5", "COM8"}) {
        EXPECT_EQ(LabelsOn(r, port).back(), kSuccess) << port;
        ASSERT_NE(BoardOn(r, port), nullptr);
        EXPECT_EQ(BoardOn(r, port)->flash, BoardOn(r, "COM5")->flash);
    }
    EXPECT_EQ(BoardOn(r, "COM5")->flash[0x8000], r.flash[0x8000]);
    EXPECT_EQ(LabelsOn(r, "COM7").back(), "ID nicht abgestimmt!");
    EXPECT_EQ(OnPort(r, "panel", "COM7").back()["color"], "$000000FF");  // red
    EXPECT_EQ(OnPort(r, "panel", "COM5").back()["color"], "clLime");
    // The failing run ended seconds in, while the others went on to their end.
    EXPECT_LT(OnPort(r, "port", "COM7").back()["t"].get<double>(), 5000);
    EXPECT_EQ(EventsOf(r, "label").back()["text"], "2 erfolgreich, 1 Fehler");
    EXPECT_FALSE(EventsOf(r, "label").back().contains("port"));

    const std::map<std::string, json> records = RecordsByPort();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.at("COM5")["result"], "ok");
    EXPECT_EQ(records.at("COM5")["pages"], 136);
    EXPECT_EQ(records.at("COM8")["converter"]["serial"], "C8220kuR");
    EXPECT_EQ(records.at("COM7")["result"], "failed");
    EXPECT_EQ(records.at("COM7")["message"], "ID nicht abgestimmt!");
}

// Each run on its port sends what a single run sends, at the same moments, and takes no longer:
// the runs never wait for one another.
TEST_F(BenchRuns, EachRunIsTheSingleRunOnItsPort) {
    const sim::RunResult lone = Simulate(Bench({kThree[0]}));
    const sim::RunResult bench = Run(Bench(kThree), {"--all"});
    ASSERT_EQ(lone.exit_code, 0);
    ASSERT_EQ(bench.exit_code, 0);
    const auto timeline = [](const std::vector<json>& events) {
        std::vector<std::pair<double, std::string>> out;
        for (const json& e : events) out.emplace_back(e["t"], e.dump());
        return out;
    };
    const std::vector<json> lone_tx = OnPort(lone, "tx", "COM5");
    ASSERT_GT(lone_tx.size(), 100u);
    for (const auto& [serial, port] : kThree) {
        std::vector<json> tx = OnPort(bench, "tx", port);
        for (json& e : tx) e["port"] = "COM5";
        EXPECT_EQ(timeline(tx), timeline(lone_tx)) << port;
        std::vector<json> lines = OnPort(bench, "line", port);
        for (json& e : lines) e["port"] = "COM5";
        EXPECT_EQ(timeline(lines), timeline(OnPort(lone, "line", "COM5"))) << port;
    }
    EXPECT_EQ(RecordCount(), 3u);
}

struct EndingCase {
    const char* name;
    json extra;                        // merged into the three converters' scenario
    std::vector<std::string> options;  // besides --all and --log
    int exit_code;
    std::vector<std::string> programmed;  // ports whose board was erased
    std::size_t records;
    std::string summary;
};

class BenchEndings : public BenchRuns, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(BenchEndings, ExitCodeRowsAndRecords) {
    const EndingCase& c = GetParam();
    json scenario = Bench(kThree);
    scenario.merge_patch(c.extra);
    std::vector<std::string> args = {"--all"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const sim::RunResult r = Run(scenario, args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    std::vector<std::string> programmed;
    for (const std::string port : {"COM5", "COM7", "COM8"}) {
        const json end = r.events.back()["boards"];
        if (end.contains(port) && end[port]["erased"]) programmed.push_back(port);
    }
    EXPECT_EQ(programmed, c.programmed);
    EXPECT_EQ(RecordCount(), c.records);
    EXPECT_EQ(EventsOf(r, "label").back()["text"], c.summary);
    EXPECT_TRUE(EventsOf(r, "dialog").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchEndings,
    ::testing::Values(
        EndingCase{"every_run_succeeds",
                   json::object(),
                   {},
                   0,
                   {"COM5", "COM7", "COM8"},
                   3,
                   "3 erfolgreich, 0 Fehler"},
        // A port another program holds gets a row with the search's text and counts as failed;
        // it makes no record.
        EndingCase{"a_port_held",
                   {{"ports", {{"COM7", "held"}}}},
                   {},
                   1,
                   {"COM5", "COM8"},
                   2,
                   "2 erfolgreich, 1 Fehler"},
        // A converter whose key holds no port name cannot be used.
        EndingCase{"a_key_without_port_name",
                   {{"registry",
                     {{"System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+B7119jtQA"
                       "\\0000\\Device Parameters",
                       {{"PortName", nullptr}, {"Other", "x"}}}}}},
                   {},
                   1,
                   {"COM5", "COM8"},
                   2,
                   "2 erfolgreich, 1 Fehler"},
        // --serial and --port pick among the converters; the others are left alone.
        EndingCase{"serial_filter",
                   json::object(),
                   {"--serial", "B7119jtQ"},
                   0,
                   {"COM7"},
                   1,
                   "1 erfolgreich, 0 Fehler"},
        EndingCase{"port_filter",
                   json::object(),
                   {"--port", "com8"},
                   0,
                   {"COM8"},
                   1,
                   "1 erfolgreich, 0 Fehler"},
        // No converter matches: one line, exit 1 at once, no port opened.
        EndingCase{"none_found",
                   json::object(),
                   {"--serial", "NOSUCH00"},
                   1,
                   {},
                   0,
                   "USB-Port der LCD-Platine nicht gefunden!"}),
    [](const auto& info) { return std::string(info.param.name); });

// A converter unplugged in the middle of its run fails that run with the port's error, once,
// as a single run meets it (the run takes its port's events between its calls); the other
// runs go on undisturbed.
TEST_F(BenchRuns, AnUnplugFailsThatRunAloneWithThePortErrorOnce) {
    json scenario = Bench(kThree);
    scenario["boards"] = {{"COM7", {{"faults", {{{"after_tx_bytes", 400}, {"kind", "unplug"}}}}}}};
    const sim::RunResult r = Run(scenario, {"--all"});
    EXPECT_EQ(r.exit_code, 1);
    const std::map<std::string, json> records = RecordsByPort();
    EXPECT_EQ(records.at("COM7")["result"], "failed");
    EXPECT_EQ(records.at("COM7")["message"], "ComPortError:  COM7 !");
    EXPECT_EQ(OnPort(r, "port_error", "COM7").size(), 1u);
    EXPECT_EQ(records.at("COM5")["result"], "ok");
    EXPECT_EQ(records.at("COM8")["result"], "ok");
    EXPECT_EQ(records.at("COM8")["duration_ms"], records.at("COM5")["duration_ms"]);
}

// No converter: the window says so and stays for the next round (closed: 1); the terminal
// face says so on the error stream with what to do and ends at once.
TEST_F(BenchRuns, NoConverterIsSaidAndNothingOpened) {
    const sim::RunResult window = Run(Bench(kThree), {"--all", "--serial", "NOSUCH00"});
    EXPECT_EQ(window.exit_code, 1);
    EXPECT_TRUE(EventsOf(window, "port").empty());
    EXPECT_EQ(EventsOf(window, "label").back()["text"], "USB-Port der LCD-Platine nicht gefunden!");
    EXPECT_EQ(EventsOf(window, "exit").front()["t"], kClosedAfterTheRound);

    json scenario = Bench(kThree);
    scenario["args"] = {"--all", "--text", "--serial", "NOSUCH00", "--log", LogPath()};
    std::ostringstream out, err;
    sim::RunOptions options;
    options.text = true;
    options.text_out = &out;
    options.text_err = &err;
    const sim::RunResult text = sim::RunScenario(scenario, BW_SOURCE_DIR "/examples", options);
    EXPECT_EQ(text.terminal_status, 1);
    EXPECT_EQ(EventsOf(text, "exit").front()["t"], 1000.0);
    EXPECT_EQ(out.str().find("nicht gefunden"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("Fehler: USB-Port der LCD-Platine nicht gefunden!\nAbhilfe: "),
              std::string::npos)
        << err.str();
}

// The next tray: after its round the window stays, every row with its outcome; "suchen" starts
// the next round on every converter found then, each run with a new record; closed, the exit
// code is that of every run since the start.
TEST_F(BenchRuns, SearchStartsTheNextRoundAndTheCloseEndsIt) {
    json scenario = Bench(kThree);
    scenario["operator"] = {{{"at", 150000}, {"do", "suchen"}}, {{"at", 400000}, {"do", "close"}}};
    const sim::RunResult r = Run(scenario, {"--all"});
    EXPECT_EQ(r.end_state, "ended");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(RecordCount(), 6u);
    for (const char* port : {"COM5", "COM7", "COM8"}) {
        std::vector<double> opened;
        for (const json& e : OnPort(r, "port", port))
            if (e["action"] == "open") opened.push_back(e["t"]);
        ASSERT_EQ(opened.size(), 2u) << port;
        EXPECT_GE(opened[1], 150000.0) << port;
    }
    std::vector<std::string> summaries;
    for (const json& e : EventsOf(r, "label"))
        if (!e.contains("port") && e["text"] == "3 erfolgreich, 0 Fehler")
            summaries.push_back(e["text"]);
    EXPECT_EQ(summaries.size(), 2u) << "each round sums itself up";
    // The search button is out of use while a round runs, in use after it.
    std::vector<bool> offered;
    for (const json& e : EventsOf(r, "enabled"))
        if (e["control"] == "SuchenButton") offered.push_back(e["value"]);
    EXPECT_EQ(offered, (std::vector<bool>{false, true, false, true}));
}

// A failed row's lamps are off once its port is closed; its outcome lamp is red.
TEST_F(BenchRuns, AFailedRowShowsItsPortClosed) {
    json scenario = Bench(kThree);
    scenario["boards"] = {{"COM7", {{"cts", "sticks"}}}};
    const sim::RunResult r = Run(scenario, {"--all"});
    std::map<std::string, std::string> last;
    for (const json& e : OnPort(r, "panel", "COM7")) last[e["name"]] = e["color"];
    EXPECT_EQ(last["ResetPanel"], "clGreen");
    EXPECT_EQ(last["ModePanel"], "clGreen");
    EXPECT_EQ(last["OutcomePanel"], "$000000FF");
}

// Watching: a converter plugged in later is programmed once; unplugged during its run, that run
// alone fails; plugged in again, it is programmed again. Closed between runs, the program ends
// with 1 because one run failed.
TEST_F(BenchRuns, WatchProgramsConvertersPluggedInLater) {
    json scenario = Bench({kThree[0]});
    scenario["operator"] = {
        {{"at", 20000}, {"do", "plug"}, {"port", "COM9"}, {"serial", "FTZZ0002"}},
        {{"at", 60000}, {"do", "unplug"}, {"port", "COM9"}},
        {{"at", 70000}, {"do", "plug"}, {"port", "COM9"}, {"serial", "FTZZ0002"}},
        {{"at", 400000}, {"do", "close"}},
    };
    const sim::RunResult r = Run(scenario, {"--watch"});
    EXPECT_EQ(r.end_state, "ended");
    EXPECT_EQ(r.exit_code, 1);
    std::vector<double> opened;
    for (const json& e : OnPort(r, "port", "COM9"))
        if (e["action"] == "open") opened.push_back(e["t"]);
    EXPECT_EQ(opened, (std::vector<double>{20000.0, 70000.0}));
    EXPECT_EQ(LabelsOn(r, "COM5").back(), kSuccess);
    EXPECT_EQ(LabelsOn(r, "COM9").back(), kSuccess);
    // The unplugged run failed with the port's error; the run on COM5 went on undisturbed.
    std::ifstream in(LogPath());
    std::vector<json> records;
    for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["converter"]["port"], "COM9");
    EXPECT_EQ(records[0]["result"], "failed");
    EXPECT_EQ(records[0]["message"].get<std::string>().rfind("ComPortError:  COM9 !", 0), 0u);
    EXPECT_EQ(records[1]["result"], "ok");
    EXPECT_EQ(records[2]["result"], "ok");
    // Once every run has ended: the summary, then that it waits for the next converter.
    const std::vector<json> labels = EventsOf(r, "label");
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[labels.size() - 2]["text"], "2 erfolgreich, 1 Fehler");
    EXPECT_EQ(labels.back()["text"], "Warte auf USB-Seriell-Wandler …");
}

TEST_F(BenchRuns, WatchClosedBetweenRunsEndsWithZeroAndDuringARunCancelsIt) {
    json scenario = Bench({kThree[0]});
    scenario["operator"] = {{{"at", 200000}, {"do", "close"}}};
    const sim::RunResult between = Run(scenario, {"--watch"});
    EXPECT_EQ(between.exit_code, 0);
    EXPECT_EQ(RecordsByPort().at("COM5")["result"], "ok");

    fs::remove(LogPath());
    scenario["operator"] = {{{"at", 30000}, {"do", "close"}}};
    const sim::RunResult during = Run(scenario, {"--watch"});
    EXPECT_EQ(during.exit_code, 1);
    EXPECT_EQ(during.end_state, "ended");
    EXPECT_EQ(RecordsByPort().at("COM5")["result"], "cancelled");
    EXPECT_FALSE(PortOpenAtEnd(during));
}

// Watching, Ctrl-C is the normal end: between runs the verdict of the runs made (0), during a
// run that run is cancelled (1); the terminal face says nothing of a run cut short between runs.
TEST_F(BenchRuns, WatchEndsByCtrlCWithTheVerdictOfItsRuns) {
    struct Case {
        double at;
        int code;
        const char* result;
    };
    for (const Case c : {Case{200000, 0, "ok"}, Case{30000, 1, "cancelled"}}) {
        fs::remove(LogPath());
        json scenario = Bench({kThree[0]});
        scenario["args"] = {"--watch", "--text", "--log", LogPath()};
        std::ostringstream out, err;
        sim::RunOptions options;
        options.text = true;
        options.text_out = &out;
        options.text_err = &err;
        options.interrupt_signal = 2;
        options.interrupt_at_ms = c.at;
        const sim::RunResult r = sim::RunScenario(scenario, BW_SOURCE_DIR "/examples", options);
        EXPECT_EQ(r.terminal_status, c.code) << c.at << err.str();
        EXPECT_EQ(RecordsByPort().at("COM5")["result"], c.result) << c.at;
        EXPECT_FALSE(PortOpenAtEnd(r)) << c.at;
    }
}

// Without --log the records go to the state folder (the simulator's own), named at the start.
TEST_F(BenchRuns, WithoutLogTheRecordsGoToTheStateFolder) {
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string before = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    json scenario = Bench({kThree[0]});
    scenario["args"] = {"--all"};
    const sim::RunResult r = Simulate(scenario);
    saved ? ::setenv("XDG_STATE_HOME", before.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");

    // The simulator's own folder: a simulated PC's runs are no production records.
    const std::string path = (dir_ / "brennwerk-sim" / "runs.jsonl").string();
    EXPECT_EQ(EventsOf(r, "label").front()["text"], "Protokoll: " + path);
    EXPECT_EQ(RecordsByPortIn(path).at("COM5")["result"], "ok");
}

}  // namespace
}  // namespace bw::testing

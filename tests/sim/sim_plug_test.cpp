// The PC's converters on a bench: a board behind each board port, converters plugged in and
// taken away while lines are open on them, and the names the system then shows.

#include <gtest/gtest.h>

#include <sstream>

#include "eventlog/event_log.h"
#include "platform/observer.h"
#include "sim/model/sim_board.h"
#include "sim/sim_pc.h"
#include "sim/sim_serial_device.h"

namespace bw::sim {
namespace {

// Device paths in the "\\.\COMn" form that the ports are opened by.
constexpr const char* kCom5 = "\\\\.\\COM5";
constexpr const char* kCom7 = "\\\\.\\COM7";
constexpr const char* kCom9 = "\\\\.\\COM9";

// Passes only if call throws a DeviceError marked vanished; a DeviceError without the mark fails
// the check, and other exception types propagate and fail the test.
void ExpectVanished(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "the call did not fail";
    } catch (const DeviceError& e) {
        EXPECT_TRUE(e.vanished);
    }
}

// COM1 is free, while COM5 and COM7 have boards. COM7's board has an Unplug fault after 0 sent
// bytes, so its converter goes away as soon as the line is opened. The members are built in the
// order declared, so the clock, timeline, scenario and first board exist before ports, which
// refers to all of them.
class Bench : public ::testing::Test {
  protected:
    static Scenario MakeScenario() {
        Scenario s;
        s.ports = {{"COM1", PortKind::Free}, {"COM5", PortKind::Board}, {"COM7", PortKind::Board}};
        BoardConfig com7;
        com7.faults = {{0, FaultKind::Unplug}};
        s.boards = {{"COM7", com7}};
        return s;
    }
    // Opens a port with a recording watch.
    std::unique_ptr<SerialDevice> Open(const char* path) {
        // The watch is started right after opening, so a failure during the test is recorded in
        // watched.
        auto line = ports.Open(path, SerialSettings{});
        line->StartWatch([this](const WatchEvent& e) { watched.push_back(e); });
        return line;
    }
    // Brings the board into its boot mode through the line and asks for its status.
    void AskStatus(SerialDevice& line) {
        // Raises DTR and RTS, then drops DTR; this order on the lines is what the board takes as
        // the boot-mode entry.
        line.SetModemLine(ModemLine::DTR, true);
        line.SetModemLine(ModemLine::RTS, true);
        line.SetModemLine(ModemLine::DTR, false);
        const std::uint8_t read_status = 0x70;
        line.Write(&read_status, 1);
        // Runs the timeline 10 ms past now so the board's reply is delivered before the caller
        // counts input.
        timeline.RunUntil(clock->Now() + 10);
    }

    std::unique_ptr<Clock> clock = MakeVirtualClock();
    Timeline timeline{*clock};
    Scenario scenario = MakeScenario();
    Board first{scenario.board};
    SimPorts ports{timeline, scenario, first};
    std::vector<WatchEvent> watched;
};

TEST_F(Bench, EachBoardPortHasItsOwnBoardAndConverter) {
    const auto boards = ports.Boards();
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].port, "COM5");
    EXPECT_EQ(boards[0].board, &first);
    EXPECT_EQ(boards[1].port, "COM7");
    EXPECT_NE(boards[1].board, &first);

    auto com5 = Open(kCom5);
    AskStatus(*com5);
    // The status request leaves two bytes waiting on the line, and only COM5's board counted a
    // request.
    EXPECT_EQ(com5->InputCount(), 2u);
    EXPECT_EQ(first.ReadStatusCount(), 1);
    EXPECT_EQ(boards[1].board->ReadStatusCount(), 0);

    // COM7's own fault takes its converter away at the opening; COM5's goes on.
    watched.clear();  // COM5's echoes
    // Opening COM7 sets off its fault at once, so its watch receives exactly one Failure.
    auto com7 = Open(kCom7);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].kind, WatchEvent::Failure);
    ExpectVanished([&] { com7->InputCount(); });
    // COM7's fault leaves the converter returned by Converter() plugged in, and COM5's line still
    // holds its two bytes.
    EXPECT_FALSE(ports.Converter().unplugged);
    EXPECT_EQ(com5->InputCount(), 2u);
}

TEST_F(Bench, AnUnplugFailsTheLineOpenOnItThroughItsWatch) {
    auto line = Open(kCom5);
    ports.Unplug("com5");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].kind, WatchEvent::Failure);
    EXPECT_TRUE(watched[0].vanished);
    ExpectVanished([&] { line->OutputPending(); });
    EXPECT_TRUE(ports.Converter().unplugged);
    EXPECT_FALSE(ports.CanOpen(kCom5));
    try {
        ports.Open(kCom5, SerialSettings{});
        ADD_FAILURE() << "opened a port whose converter is gone";
    } catch (const DeviceError& e) {
        // Opening after an unplug fails with code 2 instead of handing back a dead line.
        EXPECT_EQ(e.code, 2);  // no such device
    }
}

TEST_F(Bench, AnUnplugWithoutAWatchFailsTheNextCall) {
    auto line = ports.Open(kCom5, SerialSettings{});
    ports.Unplug("COM5");
    // With no watch started, the unplug shows up only when the line is next used.
    ExpectVanished([&] { line->InputCount(); });
}

TEST_F(Bench, PluggedInAgainTheConverterIsNewAndTheBoardTheSame) {
    auto old_line = Open(kCom5);
    AskStatus(*old_line);
    ports.Unplug("COM5");
    ports.Plug("COM5");
    // CanOpen is true although old_line was never closed, so a line on a removed converter holds
    // no claim on the new one.
    EXPECT_TRUE(ports.CanOpen(kCom5));  // the dead line holds nothing of the new converter
    auto line = Open(kCom5);
    AskStatus(*line);
    EXPECT_EQ(line->InputCount(), 2u);
    // The board outlives its converter: its request count goes from 1 to 2 across the unplug and
    // plug.
    EXPECT_EQ(first.ReadStatusCount(), 2);
    ExpectVanished([&] { old_line->InputCount(); });
    EXPECT_FALSE(ports.CanOpen(kCom5));  // held by the new line
}

// COM7's fault struck at the first opening; after unplug and plug the new converter answers
// normally.
TEST_F(Bench, AFaultThatStruckDoesNotStrikeTheNextConverter) {
    auto line = Open(kCom7);
    line->Close();
    ports.Unplug("COM7");
    ports.Plug("COM7");
    auto again = Open(kCom7);
    AskStatus(*again);
    EXPECT_EQ(again->InputCount(), 2u);
}

TEST_F(Bench, APlugAddsABoardPortWithItsOwnBoard) {
    EXPECT_FALSE(ports.CanOpen(kCom9));
    // Plugging COM9 appends a third board port with its own board, so first sees no status
    // request.
    ports.Plug("COM9");
    const auto boards = ports.Boards();
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[2].port, "COM9");
    auto line = Open(kCom9);
    AskStatus(*line);
    EXPECT_EQ(boards[2].board->ReadStatusCount(), 1);
    EXPECT_EQ(first.ReadStatusCount(), 0);
}

// ---- The names the system shows -------------------------------------------------------------

constexpr const char* kPlugged =
    "FTDIBUS#VID_0403+PID_6001+FTZZ0002A#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
// Registry key of the converter plugged in with serial FTZZ0002; its serial appears here with an
// "A" added, as in the device name above.
constexpr const char* kPluggedKey =
    "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+FTZZ0002A\\0000\\Device "
    "Parameters";
constexpr const char* kDefaultKey =
    "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+A6008isPA\\0000\\Device "
    "Parameters";

// Lists the port names in the SerialComm key, dropping each value's last byte, the terminating
// zero; value() throws if the key cannot be read.
std::vector<std::string> PortMap(const Platform& p) {
    std::vector<std::string> out;
    const std::vector<RegValue> map = p.registry->ReadKey(kSerialCommKey).value();
    for (const RegValue& v : map) out.push_back(std::string(v.data.begin(), v.data.end() - 1));
    return out;
}

// Returns the first value under key, without its terminating zero; at(0) throws if the key has no
// values.
std::string PortNameOf(const Platform& p, const char* key) {
    const RegValue v = p.registry->ReadKey(key).value().at(0);
    return std::string(v.data.begin(), v.data.end() - 1);
}

class BenchPc : public ::testing::Test {
  protected:
    static Scenario Defaults() {
        return ParseScenario(nlohmann::json{{"firmware", {{"text", "S0"}}}}, "");
    }
    SimPc pc{Defaults(), false};
    Platform services = pc.Services();
};

// A plug appends the port name and then the converter's device name to the list, after the default
// entries "C:", COM1, COM5 and the default converter's name.
TEST_F(BenchPc, APlugShowsTheConvertersNamesAndKey) {
    pc.Plug("COM9", "FTZZ0002");
    EXPECT_EQ(*services.devices->Names(),
              (std::vector<std::string>{"C:", "COM1", "COM5",
                                        "FTDIBUS#VID_0403+PID_6001+A6008isPA#0000#{86e0d1e0-8089-"
                                        "11d0-9ce4-08003e301f73}",
                                        "COM9", kPlugged}));
    EXPECT_EQ(PortMap(services), (std::vector<std::string>{"COM1", "COM5", "COM9"}));
    EXPECT_EQ(PortNameOf(services, kPluggedKey), "COM9");
    EXPECT_TRUE(services.probe->CanOpen(kCom9));
}

TEST_F(BenchPc, AnUnplugTakesThePortsNamesAndLeavesTheKey) {
    pc.Plug("COM9", "FTZZ0002");
    // Unplugging COM5 removes both COM5 and its converter's name from the list and the port map.
    pc.Unplug("COM5");
    EXPECT_EQ(*services.devices->Names(),
              (std::vector<std::string>{"C:", "COM1", "COM9", kPlugged}));
    EXPECT_EQ(PortMap(services), (std::vector<std::string>{"COM1", "COM9"}));
    EXPECT_EQ(PortNameOf(services, kDefaultKey), "COM5");  // Windows keeps a driver's key
    EXPECT_FALSE(services.probe->CanOpen(kCom5));
    pc.Unplug("COM9");
    EXPECT_EQ(*services.devices->Names(), (std::vector<std::string>{"C:", "COM1"}));
    // Plugged in again at another port, the same converter's key names the new port.
    pc.Plug("COM12", "FTZZ0002");
    EXPECT_EQ(PortNameOf(services, kPluggedKey), "COM12");
    EXPECT_EQ(PortMap(services), (std::vector<std::string>{"COM1", "COM12"}));
}

// With device_names null the query fails, and a later plug does not make it answer.
TEST(BenchPcNames, AFailingDeviceQueryGoesOnFailing) {
    Scenario s =
        ParseScenario(nlohmann::json{{"firmware", nullptr}, {"device_names", nullptr}}, "");
    SimPc pc(s, false);
    pc.Plug("COM9", "FTZZ0002");
    EXPECT_FALSE(pc.Services().devices->Names());
}

TEST_F(BenchPc, ChangesAreLoggedAndToldToTheListeners) {
    std::ostringstream out;
    // The log is registered globally through Observers and must be removed before it goes out of
    // scope at the end of the test.
    EventLog log(pc.clock(), &out);
    Observers::Add(&log);
    std::vector<DeviceChange> heard;
    const auto id = pc.arrivals().Subscribe([&](const DeviceChange& c) { heard.push_back(c); });
    pc.Plug("COM9", "FTZZ0002");
    pc.Unplug("COM9");
    // After Unsubscribe the third plug is logged but not heard, so the listener gets two changes
    // and the log three lines.
    pc.arrivals().Unsubscribe(id);
    pc.Plug("COM9", "FTZZ0003");
    Observers::Remove(&log);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, DeviceChange::Kind::Arrived);
    EXPECT_EQ(heard[0].port, "COM9");
    EXPECT_EQ(heard[0].serial, "FTZZ0002");
    EXPECT_EQ(heard[1].kind, DeviceChange::Kind::Removed);
    // The virtual clock never advances in this test, so every line is stamped t 0.0.
    EXPECT_EQ(out.str(),
              "{\"t\":0.0,\"ev\":\"plug\",\"port\":\"COM9\",\"serial\":\"FTZZ0002\"}\n"
              "{\"t\":0.0,\"ev\":\"unplug\",\"port\":\"COM9\"}\n"
              "{\"t\":0.0,\"ev\":\"plug\",\"port\":\"COM9\",\"serial\":\"FTZZ0003\"}\n");
}

}  // namespace
}  // namespace bw::sim

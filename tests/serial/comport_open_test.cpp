// Opening and closing the port.

#include "comport_fixture.h"

namespace bw::test {
namespace {

// Opening with the fixture's defaults opens the fixture's device name exactly once, hands that
// device the settings checked below, and starts the line watch before SetActive returns; the log
// gets a single "port open" line.
TEST_F(ComPortFixture, OpeningAppliesTheSettingsAndWatchesTheLine) {
    port.SetActive(true);
    EXPECT_TRUE(port.Active());
    EXPECT_EQ(devices.opened, std::vector<std::string>{"\\\\.\\COM5"});
    const SerialSettings& s = devices.last_settings;
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(s.data_bits, 8);
    EXPECT_EQ(s.stop_bits, 1);
    EXPECT_FALSE(s.parity);
    EXPECT_EQ(s.input_queue, 64000u);
    EXPECT_EQ(s.output_queue, 2048u);
    EXPECT_TRUE(script().watching);
    EXPECT_EQ(Log(), std::vector<std::string>{"port open \\\\.\\COM5"});
}

// Both values are captured inside OnAfterOpen, so the test proves that by the time this handler
// runs the priority has been raised once and the watch is already running; the -1 start makes a
// handler that never ran fail the check.
TEST_F(ComPortFixture, OpeningRaisesThePriorityBeforeTheIndicatorsUpdate) {
    int raised_then = -1;
    bool watching_then = false;
    port.OnAfterOpen = [&](EventSource*) {
        raised_then = platform.process.raised;
        watching_then = script().watching;
    };
    port.SetActive(true);
    EXPECT_EQ(raised_then, 1);
    EXPECT_TRUE(watching_then);
}

TEST_F(ComPortFixture, ClosingStopsTheWatchClosesAndRestoresThePriority) {
    port.SetActive(true);
    int restored_then = -1;
    // The handler goes in after opening, so only the close is observed; inside it the priority
    // must already be restored.
    port.OnAfterClose = [&](EventSource*) { restored_then = platform.process.restored; };
    port.SetActive(false);
    EXPECT_FALSE(port.Active());
    // The watch is stopped before the device is closed.
    EXPECT_EQ(script().calls, (std::vector<std::string>{"watch", "stop watch", "close"}));
    EXPECT_EQ(restored_then, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"port open \\\\.\\COM5", "port close \\\\.\\COM5"}));
}

TEST_F(ComPortFixture, SettingTheStateThePortIsInDoesNothing) {
    port.SetActive(true);
    // A second true is ignored: the device list keeps one entry.
    port.SetActive(true);
    EXPECT_EQ(devices.opened.size(), 1u);
    port.SetActive(false);
    port.SetActive(false);
    // A second false does not restore the priority again.
    EXPECT_EQ(platform.process.restored, 1);
}

// When the device refuses to open, SetActive throws EAbort after the device's code 2 has reached
// errors once; OnAfterOpen never runs, the priority is never raised, and the log shows open_failed
// followed by the device's message.
TEST_F(ComPortFixture, AFailedOpeningIsReportedAndThePortStaysClosed) {
    devices.open_error = DeviceError(2, "Das System kann die angegebene Datei nicht finden.");
    bool after_open = false;
    port.OnAfterOpen = [&](EventSource*) { after_open = true; };
    EXPECT_THROW(port.SetActive(true), EAbort);
    EXPECT_FALSE(port.Active());
    EXPECT_FALSE(after_open);
    EXPECT_EQ(platform.process.raised, 0);
    EXPECT_EQ(errors, std::vector<int>{2});
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "port open_failed \\\\.\\COM5",
                         "port_error Das System kann die angegebene Datei nicht finden."}));
}

// Here the device opens but the watch cannot start: the device is closed again, neither
// OnAfterOpen nor OnAfterClose fires, and every raise of the priority is matched by a restore.
TEST_F(ComPortFixture, APortThatCannotBeWatchedStaysClosed) {
    script().watch_failure =
        DeviceError(31, "Ein an das System angeschlossenes Gerät funktioniert nicht.");
    bool indicators = false;
    port.OnAfterOpen = [&](EventSource*) { indicators = true; };
    port.OnAfterClose = [&](EventSource*) { indicators = true; };
    EXPECT_THROW(port.SetActive(true), EAbort);
    EXPECT_FALSE(port.Active());
    EXPECT_TRUE(script().closed);
    EXPECT_FALSE(indicators);
    EXPECT_EQ(platform.process.raised, platform.process.restored);
    EXPECT_EQ(errors, std::vector<int>{31});
    EXPECT_EQ(Log(),
              (std::vector<std::string>{
                  "port open \\\\.\\COM5", "port close \\\\.\\COM5",
                  "port_error Ein an das System angeschlossenes Gerät funktioniert nicht."}));
}

// Each reopening opens the device anew and starts a new watch.
TEST_F(ComPortFixture, AReopenedPortIsAFreshDevice) {
    port.SetActive(true);
    port.SetActive(false);
    port.SetActive(true);
    EXPECT_EQ(devices.opened.size(), 2u);
    EXPECT_TRUE(script().watching);
}

// Builds its platform by hand, with ScriptedDevices as the serial layer, so the port can be
// destroyed inside a scope.
TEST(ComPortLifetime, DestroyingAnOpenPortClosesItWithoutEvents) {
    fake::FakePlatform platform;
    MessageLoop app;
    ScriptedDevices devices;
    Platform p = platform.Wiring();
    p.serial = &devices;
    InstallPlatform(p);
    fake::RecordingObserver log;
    {
        SerialPort port("ComPort");
        port.SetActive(true);
        // Cleared after opening so that only output from the destruction would be counted.
        log.lines.clear();
        // Installed after opening: any close event raised by the destructor fails the test.
        port.OnAfterClose = [](EventSource*) { FAIL() << "no close event at destruction"; };
    }
    EXPECT_TRUE(devices.script->closed);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(platform.process.restored, 1);
}

}  // namespace
}  // namespace bw::test

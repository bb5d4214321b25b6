// The line indicators: colour a panel with their line and fire OnSignal on each change.

#include "comport_fixture.h"

namespace bw::test {
namespace {

// Two lamps follow one port, reset on DSR and mode on CTS; each OnSignal records its lamp's name
// and its value at that moment, so tests compare the whole sequence of firings.
class Indicators : public ComPortFixture {
  protected:
    Indicators() {
        reset.SetComPort(&port);
        reset.SetSignal(EchoLine::siDSR);
        reset.Lamp = &reset_panel;
        reset.OnSignal = [this](EventSource*) {
            fired.push_back(std::string("Reset=") + (reset.SignalValue() ? "1" : "0"));
        };
        mode.SetComPort(&port);
        mode.SetSignal(EchoLine::siCTS);
        mode.Lamp = &mode_panel;
        mode.OnSignal = [this](EventSource*) {
            fired.push_back(std::string("Mode=") + (mode.SignalValue() ? "1" : "0"));
        };
        // Both panels start green, and Loaded colours them from the lamps' values while the port
        // is still closed.
        reset_panel.SetColor(clGreen);
        mode_panel.SetColor(clGreen);
        reset.Loaded();
        mode.Loaded();
    }
    // Sets what the device will report, delivers a modem change for the lines in `changed` through
    // the watch sink, then processes messages, because watch events run only there.
    void Lines(std::uint32_t lines, std::uint32_t changed) {
        script().lines = lines;
        script().sink(Event(WatchEvent::ModemChange, changed));
        app.ProcessMessages();
    }

    // Panels are declared before the lamps that point at them, so they are destroyed after those
    // lamps.
    Panel reset_panel{"ResetPanel", nullptr};
    Panel mode_panel{"ModePanel", nullptr};
    EchoLamp reset{"ResetComSignal"};
    EchoLamp mode{"ModeComSignal"};
    std::vector<std::string> fired;
};

TEST_F(Indicators, StartOffWithThePortClosed) {
    EXPECT_FALSE(reset.SignalValue());
    EXPECT_FALSE(mode.SignalValue());
    EXPECT_EQ(reset_panel.Color(), clGreen);
    EXPECT_EQ(mode_panel.Color(), clGreen);
    EXPECT_TRUE(fired.empty());
}

// Without any port, Loaded paints the off colour and does not fire OnSignal.
TEST(IndicatorLoaded, ColoursItsControlOnceFromTheValue) {
    fake::FakePlatform platform;
    Panel panel("ResetPanel", nullptr);
    EchoLamp signal("ResetComSignal");
    signal.Lamp = &panel;
    int fired = 0;
    signal.OnSignal = [&](EventSource*) { ++fired; };
    signal.Loaded();
    EXPECT_EQ(panel.Color(), clGreen);
    EXPECT_EQ(fired, 0);
}

TEST_F(Indicators, ReadTheLinesWhenThePortOpens) {
    // With only DSR high at opening, the reset lamp turns lime and fires once; the mode lamp stays
    // off and silent.
    script().lines = kDsr;
    port.SetActive(true);
    EXPECT_TRUE(reset.SignalValue());
    EXPECT_FALSE(mode.SignalValue());
    EXPECT_EQ(reset_panel.Color(), clLime);
    EXPECT_EQ(fired, std::vector<std::string>{"Reset=1"});
}

TEST_F(Indicators, FollowTheirOwnLineOnly) {
    port.SetActive(true);
    // A change on CTS alone fires only the mode lamp.
    Lines(kCts, kCts);
    EXPECT_EQ(fired, std::vector<std::string>{"Mode=1"});
    EXPECT_EQ(mode_panel.Color(), clLime);
    EXPECT_EQ(reset_panel.Color(), clGreen);
}

TEST_F(Indicators, GoOffWhenThePortClosesWhateverTheLinesDid) {
    port.SetActive(true);
    Lines(kDsr | kCts, kDsr | kCts);
    Lines(kDsr, kCts);
    Lines(kDsr | kCts, kCts);
    // The last step leaves both lines high, yet closing turns both lamps off.
    port.SetActive(false);
    EXPECT_EQ(reset_panel.Color(), clGreen);
    EXPECT_EQ(mode_panel.Color(), clGreen);
    EXPECT_FALSE(reset.SignalValue());
    EXPECT_FALSE(mode.SignalValue());
}

TEST_F(Indicators, NeverFireTwiceWithTheSameValue) {
    port.SetActive(true);
    // Each step reports both lines as changed, so firing depends only on values. Traced: DSR on
    // gives Reset=1, the repeat nothing, 0 gives Reset=0, DSR gives Reset=1, DSR|CTS gives Mode=1,
    // DSR gives Mode=0; the first close gives Reset=0 only, and the second close nothing.
    const std::uint32_t kSteps[] = {kDsr, kDsr, 0, 0, kDsr, kDsr | kCts, kDsr};
    for (std::uint32_t lines : kSteps) Lines(lines, kDsr | kCts);
    port.SetActive(false);
    port.SetActive(false);
    std::string last_reset, last_mode;
    for (const std::string& f : fired) {
        // The first letter tells which lamp fired, so each entry is compared with that lamp's
        // previous one.
        std::string& last = f[0] == 'R' ? last_reset : last_mode;
        EXPECT_NE(f, last);
        last = f;
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"Reset=1", "Reset=0", "Reset=1", "Mode=1", "Mode=0",
                                               "Reset=0"}));
}

// Handlers set on the port before a lamp attaches keep running: each earlier handler sees its
// event once and in order, OnError stays as it was, and OnLineError stays empty.
TEST_F(Indicators, PassEventsOnToTheHandlersInstalledBefore) {
    SerialPort other("Other");
    std::vector<std::string> earlier;
    other.OnAfterOpen = [&](EventSource*) { earlier.push_back("open"); };
    other.OnAfterClose = [&](EventSource*) { earlier.push_back("close"); };
    other.OnDSRChange = [&](EventSource*, bool on) { earlier.push_back(on ? "dsr 1" : "dsr 0"); };
    other.OnCTSChange = [&](EventSource*, bool) { earlier.push_back("cts"); };
    auto error_handler = [](SerialPort*, SerialPortError&, PortErrorAction& a) {
        a = PortErrorAction::caAbort;
    };
    other.OnError = error_handler;
    other.SetDeviceName("\\\\.\\COM5");
    EchoLamp signal("ResetComSignal");
    signal.SetSignal(EchoLine::siDSR);
    signal.SetComPort(&other);
    ASSERT_TRUE(other.OnError);  // the error handlers are left alone
    EXPECT_FALSE(other.OnLineError);
    script().lines = kDsr;
    other.SetActive(true);
    // The event names both lines while only DSR is high, so the DSR handler gets true and the CTS
    // handler runs once.
    script().sink(Event(WatchEvent::ModemChange, kDsr | kCts));
    app.ProcessMessages();
    other.SetActive(false);
    EXPECT_EQ(earlier, (std::vector<std::string>{"open", "dsr 1", "cts", "close"}));
}

TEST_F(Indicators, StopFollowingAPortWhenGone) {
    auto signal = std::make_unique<EchoLamp>("Extra");
    signal->SetSignal(EchoLine::siDSR);
    signal->SetComPort(&port);
    // The lamp is destroyed while the port lives; opening the port afterwards must still work, and
    // the remaining reset lamp must still follow DSR.
    signal.reset();
    script().lines = kDsr;
    port.SetActive(true);  // the handlers left behind only pass the events on
    EXPECT_TRUE(reset.SignalValue());
}

TEST_F(Indicators, RaiseNoErrorWhenTheLinesCannotBeRead) {
    // When the modem status cannot be read on opening, nothing reaches errors and the lamp keeps
    // its off value without firing.
    script().modem_failure = DeviceError(25, "Inappropriate ioctl for device");
    port.SetActive(true);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(reset.SignalValue());
    EXPECT_TRUE(fired.empty());
}

TEST_F(Indicators, HoldTheirDefaults) {
    EXPECT_EQ(reset.ColorOn, clLime);
    EXPECT_EQ(reset.ColorOff, clGreen);
    EXPECT_EQ(reset.Delay, 10);
}

}  // namespace
}  // namespace bw::test

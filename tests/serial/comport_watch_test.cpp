// The line watch: its events run on the GUI thread at the next processing of messages.

#include "comport_fixture.h"

namespace bw::test {
namespace {

class WatchedPort : public ComPortFixture {
  protected:
    WatchedPort() {
        port.SetActive(true);
        log.lines.clear();
    }
    void Report(const WatchEvent& e) { script().sink(e); }
    void ReportFailure(bool vanished) {
        Report(Event(WatchEvent::Failure, 0, 5, vanished, "Zugriff verweigert"));
    }
};

TEST_F(WatchedPort, ALineErrorIsReportedAtTheNextProcessingOfMessages) {
    script().line_errors = kLeFrame;
    Report(Event(WatchEvent::LineError));
    EXPECT_TRUE(line_errors.empty());  // handed over, not run on the spot
    app.ProcessMessages();
    EXPECT_EQ(line_errors, std::vector<LineFaults>{LineErrorSet(leFrame)});
}

TEST_F(WatchedPort, ALineErrorTakenByACallFirstIsNotReportedAgain) {
    script().line_errors = kLeFrame;
    Report(Event(WatchEvent::LineError));
    port.InputCount();
    app.ProcessMessages();
    EXPECT_EQ(line_errors.size(), 1u);
}

TEST_F(WatchedPort, ALineErrorHandlerMayCloseThePort) {
    close_on_line_error = true;
    script().line_errors = kLeFrame;
    Report(Event(WatchEvent::LineError));
    app.ProcessMessages();
    EXPECT_FALSE(port.Active());
    EXPECT_TRUE(errors.empty());
}

TEST_F(WatchedPort, AVanishedDeviceIsReportedOnceAndThePortCloses) {
    ReportFailure(true);
    ReportFailure(true);
    app.ProcessMessages();  // nothing is thrown into the loop
    EXPECT_EQ(errors, std::vector<int>{5});
    EXPECT_EQ(incoming, std::vector<PortErrorAction>{PortErrorAction::caFail});
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(Log(), (std::vector<std::string>{"port_error Zugriff verweigert",
                                               "port close \\\\.\\COM5"}));
    // A later call is one on a closed port.
    EXPECT_THROW(port.WriteByte(0x70), EAbort);
    EXPECT_EQ(errors, (std::vector<int>{5, 6}));
}

TEST_F(WatchedPort, AnotherFailureOfTheWatchStopsItAndLeavesThePortOpen) {
    ReportFailure(false);
    app.ProcessMessages();
    EXPECT_EQ(errors, std::vector<int>{5});
    EXPECT_TRUE(port.Active());
    EXPECT_FALSE(script().watching);
}

TEST_F(WatchedPort, AFailureMetByACallFirstKeepsTheWatchSilent) {
    script().failure = DeviceError(5, "Zugriff verweigert", true);
    EXPECT_THROW(port.InputCount(), EAbort);
    ReportFailure(true);
    app.ProcessMessages();
    EXPECT_EQ(errors, std::vector<int>{5});
    EXPECT_TRUE(port.Active());
    EXPECT_EQ(Log(), std::vector<std::string>{"port_error Zugriff verweigert"});
}

TEST_F(WatchedPort, ModemChangesPassTheNewValue) {
    std::vector<std::string> seen;
    port.OnDSRChange = [&](EventSource*, bool on) { seen.push_back(on ? "DSR on" : "DSR off"); };
    port.OnCTSChange = [&](EventSource*, bool on) { seen.push_back(on ? "CTS on" : "CTS off"); };
    script().lines = kDsr;
    Report(Event(WatchEvent::ModemChange, kDsr));
    app.ProcessMessages();
    script().lines = kCts;
    Report(Event(WatchEvent::ModemChange, kDsr | kCts));
    app.ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"DSR on", "DSR off", "CTS on"}));
}

// The watch hands its events over one at a time, each once the GUI thread has run the one
// before: a line error seen in the same look as a line change must not wait for the next
// processing of messages.
TEST_F(WatchedPort, ALineErrorSeenWithALineChangeComesWithIt) {
    std::vector<std::string> seen;
    port.OnCTSChange = [&](EventSource*, bool on) { seen.push_back(on ? "CTS on" : "CTS off"); };
    port.OnLineError = [&](EventSource*, LineFaults) { seen.push_back("line error"); };
    script().lines = kCts;
    script().line_errors = kLeFrame;
    Report(Event(WatchEvent::ModemChange, kCts));
    app.ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"CTS on", "line error"}));
    Report(Event(WatchEvent::LineError));  // its own event finds it reported
    app.ProcessMessages();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(WatchedPort, EventsOfAClosedDeviceAreDropped) {
    bool changed = false;
    port.OnDSRChange = [&](EventSource*, bool) { changed = true; };
    script().line_errors = kLeFrame;
    Report(Event(WatchEvent::LineError));
    Report(Event(WatchEvent::ModemChange, kDsr));
    ReportFailure(true);
    port.SetActive(false);
    port.SetActive(true);  // the same port again, a new device
    app.ProcessMessages();
    EXPECT_FALSE(changed);
    EXPECT_TRUE(line_errors.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(port.Active());
}

TEST_F(WatchedPort, AnErrorHandlerThatClosesThePortEndsTheReport) {
    port.OnError = [this](SerialPort*, SerialPortError&, PortErrorAction&) {
        port.SetActive(false);
    };
    ReportFailure(true);
    app.ProcessMessages();
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(Log(), (std::vector<std::string>{"port_error Zugriff verweigert",
                                               "port close \\\\.\\COM5"}));
}

}  // namespace
}  // namespace bw::test

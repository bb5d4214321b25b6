// Writing, reading and the modem lines on an open port.

#include "comport_fixture.h"

namespace bw::test {
namespace {

// Each test starts with the port open and with the opening's log lines and device calls cleared,
// so it sees only its own traffic.
class OpenPort : public ComPortFixture {
  protected:
    OpenPort() {
        port.SetActive(true);
        log.lines.clear();
        script().calls.clear();
    }
    // Milliseconds per byte at 9600 baud with ten bits per byte: 10 / 9600 * 1000 is about 1.04
    // ms.
    static constexpr double kByteMs = 10.0 / 9600 * 1000;
};

TEST_F(OpenPort, WriteByteWaitsForTheEarlierWriteThenQueues) {
    const double start = Now();
    port.WriteByte(0x50);
    EXPECT_EQ(Now(), start);  // returns without waiting for its own byte
    port.WriteByte(0x70);
    EXPECT_DOUBLE_EQ(Now(), start + kByteMs);  // the first byte had to leave the wire
    // Every write is preceded by a wait of at most 1000 ms for the earlier write to drain. The
    // first wait finds nothing pending. The second waits out one byte.
    EXPECT_EQ(script().calls,
              (std::vector<std::string>{"wait 1000", "write 50", "wait 1000", "write 70"}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"tx 50", "tx 70"}));
    EXPECT_TRUE(port.WritePending());
}

TEST_F(OpenPort, WriteWithCompletionReturnsWhenTheBytesHaveLeft) {
    const std::uint8_t frame[3] = {0xA7, 0xD0, 0x70};
    const double start = Now();
    port.Write(frame, 3, true);
    // Three bytes at kByteMs each: the call returns about 3.13 ms after it started.
    EXPECT_DOUBLE_EQ(Now(), start + 3 * kByteMs);
    EXPECT_FALSE(port.WritePending());
    EXPECT_EQ(Log(), std::vector<std::string>{"tx A7D070"});
}

TEST_F(OpenPort, WriteWithoutCompletionReturnsAtOnce) {
    const std::uint8_t frame[2] = {0x01, 0x02};
    port.Write(frame, 2, false);
    // The fake clock starts at 0, and no time has passed.
    EXPECT_EQ(Now(), 0);
    EXPECT_TRUE(port.WritePending());
}

// A stalled line never drains. The write returns after 4 * kByteMs + 1000 ms, with its bytes still
// pending and no error raised.
TEST_F(OpenPort, AStalledLineDelaysAWriteByItsWireTimePlusOneSecondAtMost) {
    script().stalled = true;
    const std::uint8_t frame[4] = {1, 2, 3, 4};
    port.Write(frame, 4, true);
    EXPECT_DOUBLE_EQ(Now(), 4 * kByteMs + 1000);
    EXPECT_TRUE(port.WritePending());  // left to the drain wait to report
    port.WriteByte(0x50);              // queued behind, after one more bounded wait
    // The next write's wait before queueing also ends after its 1000 ms bound.
    EXPECT_DOUBLE_EQ(Now(), 4 * kByteMs + 1000 + 1000);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Log(), (std::vector<std::string>{"tx 01020304", "tx 50"}));
}

TEST_F(OpenPort, AWriteOfNoBytesSendsNothing) {
    port.Write(nullptr, 0, true);
    EXPECT_TRUE(script().written.empty());
    EXPECT_TRUE(errors.empty());
}

// A count below zero is refused with code 87 before anything reaches the device.
TEST_F(OpenPort, ANegativeCountIsRefused) {
    const std::uint8_t b = 0;
    EXPECT_THROW(port.Write(&b, -1, true), EAbort);
    EXPECT_EQ(errors, std::vector<int>{87});
    EXPECT_TRUE(script().written.empty());
}

TEST_F(OpenPort, ReadsWhatHasArrived) {
    script().input = {0x80, 0x0C};
    EXPECT_EQ(port.InputCount(), 2);
    EXPECT_EQ(port.ReadByte(), 0x80);
    EXPECT_EQ(port.ReadByte(), 0x0C);
    EXPECT_EQ(port.InputCount(), 0);
}

TEST_F(OpenPort, PurgeDiscardsTheInput) {
    script().input = {1, 2, 3};
    port.PurgeInput();
    EXPECT_EQ(port.InputCount(), 0);
}

TEST_F(OpenPort, ModemLinesAreSetAndLogged) {
    port.SetDTR();
    port.SetRTS();
    port.ClearDTR();
    port.ClearRTS();
    EXPECT_EQ(script().calls, (std::vector<std::string>{"dtr 1", "rts 1", "dtr 0", "rts 0"}));
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"line DTR=1", "line RTS=1", "line DTR=0", "line RTS=0"}));
}

// The device's kDsr and kCts bits are translated into the component's msDSR and msCTS.
TEST_F(OpenPort, ModemStatusHasTheStatusSetsBits) {
    script().lines = kDsr | kCts;
    EXPECT_EQ(port.GetModemStatus(), msDSR | msCTS);
}

// Both calls pass code 25 to the handler. Only the port errors are logged, with no line events.
TEST_F(OpenPort, AFailingModemLineIsReportedAndNotLogged) {
    script().modem_failure = DeviceError(25, "Inappropriate ioctl for device");
    EXPECT_THROW(port.SetDTR(), EAbort);
    EXPECT_THROW(port.GetModemStatus(), EAbort);
    EXPECT_EQ(errors, (std::vector<int>{25, 25}));
    EXPECT_EQ(Log(), (std::vector<std::string>{"port_error Inappropriate ioctl for device",
                                               "port_error Inappropriate ioctl for device"}));
    EXPECT_TRUE(port.Active());  // a failing call leaves the port as it was
}

// Every operation on a device that has gone fails, WritePending included; purging and
// closing do nothing.
TEST_F(OpenPort, EveryCallOnAVanishedDeviceIsReported) {
    // With this failure set, WritePending throws as well. PurgeInput adds no error, which leaves
    // five errors for the five calls that throw.
    script().failure = DeviceError(5, "Zugriff verweigert", true);
    EXPECT_THROW(port.WritePending(), EAbort);
    EXPECT_THROW(port.WriteByte(0x70), EAbort);
    EXPECT_THROW(port.InputCount(), EAbort);
    EXPECT_THROW(port.ReadByte(), EAbort);
    EXPECT_THROW(port.SetRTS(), EAbort);
    port.PurgeInput();
    EXPECT_EQ(errors.size(), 5u);
    // Closing still takes effect and adds no error.
    port.SetActive(false);
    EXPECT_FALSE(port.Active());
    EXPECT_EQ(errors.size(), 5u);
    // No write got as far as being logged as sent.
    for (const std::string& line : Log()) EXPECT_EQ(line.find("tx"), std::string::npos) << line;
}

}  // namespace
}  // namespace bw::test

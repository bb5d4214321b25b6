// The serial-port component on the Linux device, over a pseudo-terminal.

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/application.h"
#include "platform/comport.h"
#include "platform/linux/linux_serial.h"
#include "pty_pair.h"
#include "support/fake_platform.h"

namespace bw::test {
namespace {

// Runs SerialPort over the Linux serial devices on a pseudo-terminal's slave end, with OnError
// recording each code and choosing caAbort, so every failing call throws EAbort after its code is
// recorded.
class PtyComPort : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(pty.master(), 0);
        Platform p = platform.Wiring();
        p.serial = devices.get();
        InstallPlatform(p);
        port.SetDeviceName(pty.device_name());
        port.OnError = [this](SerialPort*, SerialPortError& e, PortErrorAction& action) {
            errors.push_back(e.WinCode);
            action = PortErrorAction::caAbort;
        };
        // Every test starts on an open port.
        port.SetActive(true);
        ASSERT_TRUE(port.Active());
    }
    // Messages are pumped until no line watch is left running, so no watch thread outlives the
    // test.
    void TearDown() override {
        port.SetActive(false);
        // A watch let go during its hand-over still returns through the application.
        EXPECT_TRUE(WaitFor([&] {
            app.ProcessMessages();
            return RunningLineWatches() == 0;
        }));
    }

    PtyPair pty;
    fake::FakePlatform platform;
    MessageLoop app;
    std::unique_ptr<SerialDevices> devices = MakeLinuxSerialDevices();
    SerialPort port{"ComPort"};
    std::vector<int> errors;
};

TEST_F(PtyComPort, CarriesTheDataPath) {
    port.WriteByte(0x70);
    const std::uint8_t frame[3] = {0xA7, 0xD0, 0x50};
    port.Write(frame, 3, true);
    // The single byte and the three-byte frame reach the far end in call order, and nothing is
    // left pending afterwards.
    EXPECT_EQ(pty.Receive(4), (std::vector<std::uint8_t>{0x70, 0xA7, 0xD0, 0x50}));
    EXPECT_FALSE(port.WritePending());
    pty.Send({0x80, 0x00});
    // Input arrives asynchronously, so the count is polled until both bytes are there.
    ASSERT_TRUE(WaitFor([&] { return port.InputCount() == 2; }));
    EXPECT_EQ(port.ReadByte(), 0x80);
    port.PurgeInput();
    EXPECT_EQ(port.InputCount(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PtyComPort, ModemCallsFailThroughOnError) {
    // A pty has no modem lines: each of the three calls reports ENOTTY through OnError and throws,
    // yet the port stays open.
    EXPECT_THROW(port.SetDTR(), EAbort);
    EXPECT_THROW(port.ClearRTS(), EAbort);
    EXPECT_THROW(port.GetModemStatus(), EAbort);
    EXPECT_EQ(errors, (std::vector<int>{ENOTTY, ENOTTY, ENOTTY}));
    EXPECT_TRUE(port.Active());
}

TEST_F(PtyComPort, AHangUpSeenByTheWatchIsReportedOnTheGuiThreadAndClosesThePort) {
    // Closing the master hangs up the line. The watch's failure is handled only while messages are
    // processed, so the wait pumps them until the port has closed, and EIO must be reported
    // exactly once.
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] {
        app.ProcessMessages();
        return !port.Active();
    }));
    EXPECT_EQ(errors, std::vector<int>{EIO});
}

}  // namespace
}  // namespace bw::test

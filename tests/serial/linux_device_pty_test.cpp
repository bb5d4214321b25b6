// The termios device's data path on a pseudo-terminal: a pty has no modem lines, no line
// error counters and no output-queue count, so those are covered by the scripted device.

#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/linux/linux_serial.h"
#include "pty_pair.h"

namespace bw::test {
namespace {

class PtyDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(pty.master(), 0);
        device = devices->Open(pty.device_name(), SerialSettings{});
    }
    std::size_t WaitForInput(std::size_t count) {
        WaitFor([&] { return device->InputCount() >= count; });
        return device->InputCount();
    }

    PtyPair pty;
    std::unique_ptr<Clock> clock = MakeVirtualClock();  // the wire's time passes only here
    std::unique_ptr<SerialDevices> devices =
        MakeLinuxSerialDevices(kUucpLockDir, nullptr, clock.get());
    std::unique_ptr<SerialDevice> device;
};

TEST(LinuxDevicePath, MapsPortNamesToDeviceFiles) {
    const struct {
        const char* name;
        const char* path;
    } kCases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"pts/3", "/dev/pts/3"},
        {"/dev/ttyS4", "/dev/ttyS4"},
    };
    for (const auto& c : kCases) EXPECT_EQ(LinuxDevicePath(c.name), c.path) << c.name;
    // The port search names the device once, in these terms.
    EXPECT_EQ(MakeLinuxSerialDevices()->DevicePathOf("ttyUSB1"), "/dev/ttyUSB1");
}

TEST_F(PtyDevice, OpensARawLineAt9600WithoutFlowControl) {
    termios t{};
    ASSERT_EQ(tcgetattr(pty.master(), &t), 0);  // a pty master reads its slave's settings
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | PARENB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
}

// `stty -hupcl` lasts in the driver while a converter stays plugged in: the opening sets
// HUPCL again, so the lines drop even when the program dies without closing.
TEST(PtyHangUpOnClose, TheOpeningSetsHupclWhateverAnEarlierUserLeft) {
    PtyPair pty;
    ASSERT_GE(pty.master(), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(pty.master(), &t), 0);
    t.c_cflag &= ~HUPCL;
    ASSERT_EQ(tcsetattr(pty.master(), TCSANOW, &t), 0);  // a pty master sets its slave's
    auto device = MakeLinuxSerialDevices()->Open(pty.device_name(), SerialSettings{});
    ASSERT_EQ(tcgetattr(pty.master(), &t), 0);
    EXPECT_NE(t.c_cflag & HUPCL, 0u);
    device->Close();
}

TEST_F(PtyDevice, WritesReachTheFarEndInOrder) {
    const std::uint8_t frame[4] = {0x41, 0x80, 0x00, 0xFF};
    device->Write(frame, 4);
    device->Write(frame, 1);
    EXPECT_TRUE(device->WaitWritten(1000));
    EXPECT_EQ(pty.Receive(5), (std::vector<std::uint8_t>{0x41, 0x80, 0x00, 0xFF, 0x41}));
}

TEST_F(PtyDevice, BytesTheDriverCannotTakeYetArePendingUntilTaken) {
    std::vector<std::uint8_t> big(256 * 1024);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    const double wire_ms = big.size() * 10 * 1000.0 / 9600;
    device->Write(big.data(), big.size());
    clock->AdvanceTo(wire_ms + 1);         // what the driver has taken has left the wire by now
    EXPECT_TRUE(device->OutputPending());  // more than a pty holds
    std::vector<std::uint8_t> got;
    WaitFor(
        [&] {
            auto part = pty.Receive(1, 5);
            got.insert(got.end(), part.begin(), part.end());
            device->OutputPending();  // hands the driver what it takes now
            return got.size() == big.size();
        },
        10000);
    EXPECT_EQ(got, big);
    // Taken by the driver, but a line at 9600 baud would still be sending.
    EXPECT_TRUE(device->OutputPending());
    clock->AdvanceTo(2 * wire_ms + 2);
    EXPECT_FALSE(device->OutputPending());
}

TEST_F(PtyDevice, CountsReadsAndPurgesInput) {
    pty.Send({0x80, 0x0C, 0x33});
    EXPECT_EQ(WaitForInput(3), 3u);
    EXPECT_EQ(device->ReadByte(), 0x80);
    EXPECT_EQ(device->InputCount(), 2u);
    device->PurgeInput();
    EXPECT_EQ(device->InputCount(), 0u);
}

TEST_F(PtyDevice, ReadByteWaitsForTheNextByte) {
    std::jthread far_end([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.Send({0x5A});
    });
    EXPECT_EQ(device->ReadByte(), 0x5A);
}

TEST_F(PtyDevice, ModemCallsFailWithoutModemLines) {
    for (auto call : {+[](SerialDevice& d) { d.SetModemLine(ModemLine::DTR, true); },
                      +[](SerialDevice& d) { d.SetModemLine(ModemLine::RTS, false); },
                      +[](SerialDevice& d) { d.ModemStatus(); }}) {
        try {
            call(*device);
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& e) {
            EXPECT_EQ(e.code, ENOTTY);
            EXPECT_FALSE(e.vanished);
        }
    }
    EXPECT_EQ(device->TakeLineErrors(), 0u);  // no counters: nothing to report
}

TEST_F(PtyDevice, IsHeldExclusively) {
    try {
        devices->Open(pty.device_name(), SerialSettings{});
        ADD_FAILURE() << "opened twice";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.code, EBUSY);
    }
    device->Close();
    EXPECT_NO_THROW(devices->Open(pty.device_name(), SerialSettings{}));
}

TEST_F(PtyDevice, AHungUpLineHasVanished) {
    pty.CloseMaster();
    for (auto call :
         {+[](SerialDevice& d) { d.InputCount(); }, +[](SerialDevice& d) { d.ReadByte(); },
          +[](SerialDevice& d) {
              const std::uint8_t b = 1;
              d.Write(&b, 1);
          }}) {
        try {
            call(*device);
            ADD_FAILURE() << "no error";
        } catch (const DeviceError& e) {
            EXPECT_EQ(e.code, EIO);
            EXPECT_TRUE(e.vanished);
        }
    }
    device->PurgeInput();  // does nothing on a failed device
    device->Close();
}

TEST(LinuxSerialOpen, AMissingDeviceFails) {
    try {
        MakeLinuxSerialDevices()->Open("\\\\.\\brennwerk-no-such-tty", SerialSettings{});
        ADD_FAILURE() << "opened";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.code, ENOENT);
    }
}

// Collects watch events as the port's hand-over does: the sink can be made to block until
// released, as it does while the GUI thread has not yet run the event.
struct EventLatch {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<WatchEvent> events;
    bool hold = false;
    bool released = false;
    WatchSink Sink(std::shared_ptr<EventLatch> self) {
        return [self](const WatchEvent& e) {
            std::unique_lock lock(self->mutex);
            self->events.push_back(e);
            self->cv.notify_all();
            self->cv.wait(lock, [&] { return !self->hold || self->released; });
        };
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return events.size();
    }
};

TEST_F(PtyDevice, TheWatchReportsAHangUpOnceAndStops) {
    auto latch = std::make_shared<EventLatch>();
    device->StartWatch(latch->Sink(latch));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(latch->Count(), 0u);  // a quiet line reports nothing
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return latch->Count() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(latch->Count(), 1u);
    EXPECT_EQ(latch->events[0].kind, WatchEvent::Failure);
    EXPECT_EQ(latch->events[0].code, EIO);
    EXPECT_TRUE(latch->events[0].vanished);
    device->StopWatch();
    device->Close();
    EXPECT_EQ(RunningLineWatches(), 0u);
}

TEST_F(PtyDevice, StoppingTheWatchDuringAHandOverDoesNotWaitForIt) {
    auto latch = std::make_shared<EventLatch>();
    latch->hold = true;
    device->StartWatch(latch->Sink(latch));
    pty.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return latch->Count() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    device->StopWatch();  // the watch waits in the hand-over: let go, not joined
    device->Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    {
        std::lock_guard lock(latch->mutex);
        latch->released = true;
    }
    latch->cv.notify_all();
    EXPECT_TRUE(WaitFor([] { return RunningLineWatches() == 0; }));
}

}  // namespace
}  // namespace bw::test

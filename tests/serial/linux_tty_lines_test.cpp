// What the Linux backend does to a converter's DTR and RTS (the board's reset and mode
// inputs) around opening and closing, on a tty that behaves as a converter's does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/linux/linux_serial.h"
#include "pty_pair.h"
#include "scripted_tty.h"

namespace bw::test {
namespace {

using Events = std::vector<std::string>;

class TtyLines : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_GE(pty.master(), 0);
        lock_dir = std::filesystem::temp_directory_path() /
                   ("brennwerk-tty-locks-" + std::to_string(getpid()));
        std::filesystem::create_directories(lock_dir);
    }
    void TearDown() override { std::filesystem::remove_all(lock_dir); }

    // A UUCP lock file of a live process (the test runner) for the pty.
    void LockFileOfALiveProcess() {
        std::string name = pty.slave_path().substr(5);
        for (char& c : name) c = c == '/' ? '_' : c;
        std::ofstream(lock_dir / ("LCK.." + name)) << "      " << getppid() << "\n";
    }
    std::unique_ptr<PortProbe> Probe() {
        return MakeLinuxPortProbe(lock_dir.string(), std::make_shared<ScriptedTty>(script));
    }
    std::unique_ptr<SerialDevices> Devices() {
        return MakeLinuxSerialDevices(lock_dir.string(), std::make_shared<ScriptedTty>(script));
    }
    // Opens through the backend; false when it refused.
    bool OpenDevice() {
        try {
            device = Devices()->Open(pty.device_name(), SerialSettings{});
            return true;
        } catch (const DeviceError&) {
            return false;
        }
    }

    PtyPair pty;
    std::filesystem::path lock_dir;
    TtyScript script;
    std::unique_ptr<SerialDevice> device;
};

// Opening raises DTR and RTS; nothing may come between that and lowering them again, and a
// port that is seen in use before opening (a live lock file, another process with it open)
// is not opened (and so not disturbed) at all.
TEST_F(TtyLines, OpeningLowersTheLinesBeforeAnythingElseAndHonoursLockFiles) {
    enum How { kTestOpening, kRealOpening };
    const struct {
        const char* name;
        How how;
        std::function<void(TtyLines&)> other;  // what other programs do
        bool opened;                           // the device is opened at all
        bool succeeds;
    } kCases[] = {
        {"test opening, free port", kTestOpening, nullptr, true, true},
        {"test opening, another's flock", kTestOpening,
         [](TtyLines& t) { t.script.locked_elsewhere = true; }, true, false},
        {"test opening, another's exclusive flag", kTestOpening,
         [](TtyLines& t) { t.script.exclusive_elsewhere = true; }, true, false},
        {"test opening, live lock file", kTestOpening,
         [](TtyLines& t) { t.LockFileOfALiveProcess(); }, false, false},
        {"test opening, another process has it open", kTestOpening,
         [](TtyLines& t) { t.script.open_elsewhere = true; }, false, false},
        {"real opening, free port", kRealOpening, nullptr, true, true},
        {"real opening, another's flock", kRealOpening,
         [](TtyLines& t) { t.script.locked_elsewhere = true; }, true, false},
        {"real opening, live lock file", kRealOpening,
         [](TtyLines& t) { t.LockFileOfALiveProcess(); }, false, false},
        {"real opening, another process has it open", kRealOpening,
         [](TtyLines& t) { t.script.open_elsewhere = true; }, false, false},
        {"real opening, settings refused", kRealOpening,
         [](TtyLines& t) { t.script.refuse_settings = true; }, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        script = TtyScript{};
        std::filesystem::remove_all(lock_dir);
        std::filesystem::create_directories(lock_dir);
        if (c.other) c.other(*this);
        const bool ok = c.how == kTestOpening ? Probe()->CanOpen(pty.device_name()) : OpenDevice();
        EXPECT_EQ(ok, c.succeeds);
        if (!c.opened) {
            EXPECT_EQ(script.events, Events{});
            continue;
        }
        ASSERT_GE(script.events.size(), 3u);
        EXPECT_EQ(Events(script.events.begin(), script.events.begin() + 3),
                  (Events{"open", "lines DTR RTS", "lines off"}));
        if (device) device->Close();
        device.reset();
        EXPECT_EQ(script.lines, 0);
    }
}

// Whatever the run left on the lines and whatever HUPCL the driver kept, the program lowers
// DTR and RTS itself and empties the output queue before it closes; output stuck in a
// usb-serial driver's transfers, which tcflush leaves, is spared the driver's closing wait.
TEST_F(TtyLines, ClosingLowersTheLinesAndDiscardsStuckOutputFirst) {
    const auto stall = [](int queued, int in_flight, int set_serial_error) {
        return [=](SerialDevice& d, TtyScript& s) {
            d.SetModemLine(ModemLine::RTS, true);
            const std::uint8_t frame[3] = {0x48, 0x00, 0x00};
            d.Write(frame, 3);
            s.queued_output = queued;
            s.in_flight_output = in_flight;
            s.set_serial_error = set_serial_error;
            EXPECT_FALSE(d.WaitWritten(5));
        };
    };
    const Events kPlain{"lines off", "flush out", "release", "close"};
    const Events kSpared{"lines off", "flush out", "closing wait none", "release", "close"};
    const struct {
        const char* name;
        std::function<void(SerialDevice&, TtyScript&)> run;  // before closing
        Events events;
    } kCases[] = {
        {"both lines raised",
         [](SerialDevice& d, TtyScript&) {
             d.SetModemLine(ModemLine::DTR, true);
             d.SetModemLine(ModemLine::RTS, true);
         },
         kPlain},
        {"failed boot-mode entry: only RTS cleared",
         [](SerialDevice& d, TtyScript&) {
             d.SetModemLine(ModemLine::DTR, true);
             d.SetModemLine(ModemLine::RTS, true);
             d.SetModemLine(ModemLine::RTS, false);
         },
         kPlain},
        {"stalled converter with output queued", stall(64, 0, 0), kSpared},
        {"stalled usb-serial converter, output in flight", stall(64, 64, 0), kSpared},
        {"in flight, closing wait not ours to change (EPERM)", stall(0, 64, EPERM),
         Events{"lines off", "flush out", "release", "close waits", "close"}},
        {"in flight, no such setting (ENOTTY)", stall(0, 64, ENOTTY),
         Events{"lines off", "flush out", "release", "close waits", "close"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        script = TtyScript{};  // HUPCL cleared by an earlier user
        ASSERT_TRUE(OpenDevice());
        EXPECT_NE(std::find(script.events.begin(), script.events.end(), "configure hupcl"),
                  script.events.end());
        c.run(*device, script);
        script.hupcl = false;  // had the driver lost it again, the lines would stay up
        script.events.clear();
        device->Close();
        EXPECT_EQ(script.events, c.events);
        EXPECT_EQ(script.lines, 0);
        device.reset();
    }
}

// The fast run asks the driver to pass input on at once; the driver's setting outlives the
// descriptor, so closing puts back what the opening found.
TEST_F(TtyLines, LowLatencyIsAskedForAndPutBackOnClosing) {
    const struct {
        const char* name;
        bool found;  // the driver's flag before the program opened the tty
        int set_serial_error;
        bool taken;
        Events asked;
        Events closing;
    } kCases[] = {
        {"found off",
         false,
         0,
         true,
         {"low latency on"},
         {"low latency off", "flush out", "release", "close"}},
        {"found on", true, 0, true, {}, {"flush out", "release", "close"}},
        {"refused (EPERM)", false, EPERM, false, {}, {"flush out", "release", "close"}},
        {"no such setting (ENOTTY)", false, ENOTTY, false, {}, {"flush out", "release", "close"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        script = TtyScript{};
        script.low_latency = c.found;
        script.set_serial_error = c.set_serial_error;
        ASSERT_TRUE(OpenDevice());
        script.events.clear();
        EXPECT_EQ(device->SetLowLatency(true), c.taken);
        EXPECT_EQ(device->SetLowLatency(true), c.taken);  // asked again: still put back once
        EXPECT_EQ(script.events, c.asked);
        script.events.clear();
        device->Close();
        EXPECT_EQ(script.events, c.closing);
        EXPECT_EQ(script.low_latency, c.found);
        device.reset();
    }
}

TEST_F(TtyLines, AFailedOpeningEmptiesTheOutputQueueBeforeItCloses) {
    script.refuse_settings = true;
    script.queued_output = 64;
    EXPECT_FALSE(OpenDevice());
    const Events tail = EventsBetween(script.events, "claim", "");
    EXPECT_EQ(tail, (Events{"claim", "flush out", "release", "close"}));
}

}  // namespace
}  // namespace bw::test

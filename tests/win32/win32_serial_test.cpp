// The serial device on the Win32 communications API. The data path runs over a COM port that
// Wine maps to a pseudo-terminal whose other end echoes every byte (scripts/test-windows sets
// it up and names it in BW_PTY_COM); without it those tests are skipped. A pseudo-terminal has
// no modem lines, so those are left to the component's scripted tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/comport.h"
#include "platform/win32/win32_backend.h"
#include "support/fake_platform.h"
#include "support/wire_time_cases.h"
#include "support_scripted_comm.h"
#include "support_win32.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

std::string PtyPort() {
    const char* port = std::getenv("BW_PTY_COM");
    return port ? port : "";
}

std::string DevicePath(const std::string& port) {
    return "\\\\.\\" + port;
}

// Waits (for real) until `count` bytes are waiting, at most two seconds.
bool AwaitInput(SerialDevice& device, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (device.InputCount() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(Win32SerialOpen, AMissingPortFailsWithFileNotFound) {
    try {
        MakeWin32SerialDevices()->Open("\\\\.\\COM199", SerialSettings{});
        FAIL() << "opened a missing port";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.code, 2);  // ERROR_FILE_NOT_FOUND
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

// The converter's driver may refuse a new opening ("access denied") for a moment after the
// test opening has closed its handle: the opening is tried again every 20 ms for up to 500 ms
// of the platform's clock before the refusal is reported; other failures are reported at once.
TEST(Win32SerialOpen, AnOpeningRefusedWithAccessDeniedIsTriedAgainForHalfASecond) {
    const struct {
        const char* name;
        unsigned refusals;
        unsigned code;
        int openings;  // tries made
        double ms;     // time they took
        int reported;  // the error reported; 0: opened
    } kCases[] = {
        {"refused twice, then granted", 2, 5, 3, 40, 0},
        {"granted at the last try", 25, 5, 26, 500, 0},
        {"refused for good", 1000, 5, 26, 500, 5},
        {"missing: no second try", 1000, 2, 1, 0, 2},
        {"granted at once", 0, 5, 1, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<wintest::CommScript>();
        script->open_refusals = c.refusals;
        script->open_code = c.code;
        auto clock = MakeVirtualClock();
        int reported = 0;
        try {
            wintest::ScriptedOpen(script, *clock);
        } catch (const DeviceError& e) {
            reported = e.code;
        }
        EXPECT_EQ(reported, c.reported);
        const auto calls = script->Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), c.openings);
        EXPECT_DOUBLE_EQ(clock->Now(), c.ms);
    }
}

// Whatever a run left on the lines, closing lowers DTR and RTS before the handle goes.
TEST(Win32SerialClose, LowersTheLinesBeforeClosing) {
    const struct {
        const char* name;
        std::function<void(SerialDevice&)> run;
    } kCases[] = {
        {"both lines raised",
         [](SerialDevice& d) {
             d.SetModemLine(ModemLine::DTR, true);
             d.SetModemLine(ModemLine::RTS, true);
         }},
        {"failed boot-mode entry: only RTS cleared",
         [](SerialDevice& d) {
             d.SetModemLine(ModemLine::DTR, true);
             d.SetModemLine(ModemLine::RTS, true);
             d.SetModemLine(ModemLine::RTS, false);
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<wintest::CommScript>();
        auto device = wintest::ScriptedCommDevice(script);
        c.run(*device);
        device->Close();
        auto calls = script->Calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
                  (std::vector<std::string>{"clear DTR", "clear RTS", "close"}));
    }
}

// What drivers answer once a converter has been pulled out means "the device has gone",
// whichever call meets it (ClearCommError, WriteFile, ReadFile, the line watch's
// WaitCommEvent): the component then reports the unplug once and closes the port.
TEST(Win32SerialGone, TheCodesOfAPulledConverterMeanTheDeviceHasGone) {
    const struct {
        unsigned code;
        bool gone;
    } kCases[] = {
        {995, true},    // ERROR_OPERATION_ABORTED: requests in flight when it went
        {1617, true},   // ERROR_DEVICE_REMOVED
        {433, true},    // ERROR_NO_SUCH_DEVICE
        {22, true},     // ERROR_BAD_COMMAND
        {5, true},      // ERROR_ACCESS_DENIED
        {31, true},     // ERROR_GEN_FAILURE
        {1167, true},   // ERROR_DEVICE_NOT_CONNECTED
        {2, true},      // ERROR_FILE_NOT_FOUND: the bus driver's "no such device"
        {55, true},     // ERROR_DEV_NOT_EXIST
        {6, false},     // ERROR_INVALID_HANDLE
        {121, false},   // ERROR_SEM_TIMEOUT
        {1117, false},  // ERROR_IO_DEVICE
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(wintest::DeviceErrorOfCode(c.code).vanished, c.gone);

        // A call of the program meets it: ClearCommError, WriteFile, ReadFile.
        const auto expect_failure = [&](const char* call, const std::function<void()>& fn) {
            try {
                fn();
                ADD_FAILURE() << call << ": no failure";
            } catch (const DeviceError& e) {
                EXPECT_EQ(e.code, static_cast<int>(c.code)) << call;
                EXPECT_EQ(e.vanished, c.gone) << call;
            }
        };
        auto script = std::make_shared<wintest::CommScript>();
        script->gone_code = c.code;
        auto device = wintest::ScriptedCommDevice(script);
        expect_failure("count", [&] { device->InputCount(); });
        device->Close();
        script = std::make_shared<wintest::CommScript>();
        script->io_code = c.code;
        device = wintest::ScriptedCommDevice(script);
        const std::uint8_t byte = 0x70;
        expect_failure("write", [&] { device->Write(&byte, 1); });
        expect_failure("read", [&] { device->ReadByte(); });
        device->Close();

        // The line watch meets it: its pending wait completes with the code.
        script = std::make_shared<wintest::CommScript>();
        script->watch_code = c.code;
        device = wintest::ScriptedCommDevice(script);
        std::mutex mutex;
        std::vector<WatchEvent> events;
        device->StartWatch([&](const WatchEvent& e) {
            std::lock_guard lock(mutex);
            events.push_back(e);
        });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (!events.empty() || std::chrono::steady_clock::now() > deadline) break;
            }
            std::this_thread::sleep_for(1ms);
        }
        device->StopWatch();
        std::lock_guard lock(mutex);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, WatchEvent::Failure);
        EXPECT_EQ(events[0].code, static_cast<int>(c.code));
        EXPECT_EQ(events[0].vanished, c.gone);
    }
}

// Waits (for real, at most 30 seconds: the machine may be busy) until the script has seen
// `count` line-event waits.
bool AwaitEventWaits(wintest::CommScript& script, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (script.Count("wait event") < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The line-event waits, line-error queries and pauses of the watch, in order.
std::vector<std::string> WatchSteps(const std::vector<std::string>& calls) {
    std::vector<std::string> steps;
    for (const std::string& c : calls) {
        if (c == "wait event" || c == "clear error" || c.rfind("await ", 0) == 0)
            steps.push_back(c);
    }
    return steps;
}

// A driver that keeps ending the line-event wait with no event must not make the watch spin
// (at the run's raised priority that is a core lost): after each such wait it asks for line
// errors and pauses, 1 ms, then twice as long each time up to the 10 ms of the poll; an event
// starts the pauses afresh. The script's pauses pass at once, so the waits are counted in the
// watch's own time.
TEST(Win32SerialWatch, WaitsThatEndWithNoEventDoNotSpin) {
    constexpr unsigned kEvDsr = 0x0010;
    const std::vector<int> pauses = {1, 2, 4, 8, 10, 10, 10, 10, 0, 1, 2, 4};  // 0: the DSR event
    auto script = std::make_shared<wintest::CommScript>();
    for (int pause : pauses) script->masks.push_back(pause == 0 ? kEvDsr : 0);
    auto device = wintest::ScriptedCommDevice(script);
    std::atomic<int> changes{0};
    device->StartWatch([&](const WatchEvent& e) {
        if (e.kind == WatchEvent::ModemChange) ++changes;
    });
    ASSERT_TRUE(AwaitEventWaits(*script, pauses.size() + 1));  // the last one stays in flight
    device->StopWatch();
    std::vector<std::string> expected;
    for (int pause : pauses) {
        expected.push_back("wait event");
        if (pause == 0) continue;
        expected.push_back("clear error");
        expected.push_back("await " + std::to_string(pause));
    }
    expected.push_back("wait event");
    auto steps = WatchSteps(script->Calls());
    ASSERT_GE(steps.size(), expected.size());
    steps.resize(expected.size());
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(changes, 1);

    // Ten seconds of the watch's time with nothing but waits without an event.
    script = std::make_shared<wintest::CommScript>();
    script->masks.assign(1100, 0);
    device = wintest::ScriptedCommDevice(script);
    device->StartWatch([](const WatchEvent&) {});
    ASSERT_TRUE(AwaitEventWaits(*script, script->masks.size() + 1));
    device->StopWatch();
    int waits = 0;
    double watch_ms = 0;
    for (const std::string& step : WatchSteps(script->Calls())) {
        if (watch_ms >= 10000) break;
        if (step == "wait event") ++waits;
        if (step.rfind("await ", 0) == 0) watch_ms += std::stod(step.substr(6));
    }
    EXPECT_GE(watch_ms, 10000);
    EXPECT_LE(waits, 10000 / 10 + 4);  // no more often than the poll, after the first pauses
}

// The CPU time the watch takes over ten seconds (real time) of waits that end with no event:
// a figure, not a test; run by hand with --gtest_also_run_disabled_tests.
TEST(Win32SerialWatch, DISABLED_CpuTimeOverTenSecondsOfWaitsWithNoEvent) {
    auto script = std::make_shared<wintest::CommScript>();
    script->no_event_forever = true;
    script->real_waits = true;
    auto device = wintest::ScriptedCommDevice(script);
    const double cpu_before = wintest::ProcessCpuMs();
    device->StartWatch([](const WatchEvent&) {});
    std::this_thread::sleep_for(10s);
    device->StopWatch();
    const double cpu_ms = wintest::ProcessCpuMs() - cpu_before;
    std::printf("watch over 10 s of waits with no event: %.1f ms CPU, %lu waits\n", cpu_ms,
                script->empty_waits.load());
    device->Close();
}

// The driver is scripted behind the backend's CommCalls seam.
class Win32WireBackend : public test::WireBackend {
  public:
    std::unique_ptr<SerialDevice> Open(Clock& clock) override {
        script = std::make_shared<wintest::CommScript>();
        return wintest::ScriptedCommDevice(script, &clock);
    }
    void Stall(int queued) override { script->queued_output = static_cast<unsigned>(queued); }

    std::shared_ptr<wintest::CommScript> script;
};

TEST(Win32SerialWaits, OutputIsPendingUntilTheLastByteHasLeftTheWire) {
    Win32WireBackend backend;
    for (const test::WireCase& c : test::WireCases()) test::RunWireCase(c, backend);
}

// A driver that never completes a request, not even once it is cancelled, holds nobody up
// for longer than a bounded wait: not the end of the line watch, not the closing, not a read.
TEST(Win32SerialWaits, ADriverThatNeverCompletesARequestHangsNothing) {
    const struct {
        const char* name;
        unsigned gone_code;
        unsigned waiting_input;
        std::function<void(SerialDevice&, wintest::CommScript&)> act;
    } kCases[] = {
        {"the end of the line watch", 0, 0,
         [](SerialDevice& d, wintest::CommScript& s) {
             d.StartWatch([](const WatchEvent&) {});
             const auto deadline = std::chrono::steady_clock::now() + 5s;
             while (!s.Called("wait event") && std::chrono::steady_clock::now() < deadline) {
                 std::this_thread::sleep_for(1ms);
             }
             d.StopWatch();
         }},
        {"closing with a write in flight", 0, 0,
         [](SerialDevice& d, wintest::CommScript&) {
             const std::uint8_t frame[3] = {0x48, 0x00, 0x00};
             d.Write(frame, 3);
             d.Close();
         }},
        {"a read of a device that has gone", 1617, 0,
         [](SerialDevice& d, wintest::CommScript&) {
             try {
                 d.ReadByte();
                 ADD_FAILURE() << "read a byte";
             } catch (const DeviceError& e) {
                 EXPECT_EQ(e.code, 1617);
                 EXPECT_TRUE(e.vanished);
             }
         }},
        {"a read kept from a byte that waits", 0, 1,
         [](SerialDevice& d, wintest::CommScript&) { EXPECT_THROW(d.ReadByte(), DeviceError); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<wintest::CommScript>();
        script->never_complete = true;
        script->gone_code = c.gone_code;
        script->waiting_input = c.waiting_input;
        auto device = wintest::ScriptedCommDevice(script);
        c.act(*device, *script);
        device->Close();
        const auto calls = script->Calls();
        EXPECT_FALSE(script->Called("result waiting forever"));
        EXPECT_FALSE(script->Called("await forever"));
        EXPECT_TRUE(script->Called("cancel"));
        EXPECT_TRUE(script->Called("await 1000"));  // the cancelled request, a bounded time
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "close"), 1);
    }
}

class Win32PtyPort : public ::testing::Test {
  protected:
    void SetUp() override {
        port = PtyPort();
        if (port.empty()) GTEST_SKIP() << "no pseudo-terminal COM port (BW_PTY_COM)";
    }
    std::string port;
    std::unique_ptr<SerialDevices> devices = MakeWin32SerialDevices();
};

TEST_F(Win32PtyPort, BytesWrittenComeBackThroughTheEcho) {
    auto device = devices->Open(DevicePath(port), SerialSettings{});
    const std::vector<std::uint8_t> frame = {0x00, 0xB0, 0x50, 0x70, 0xFF, 0x0A, 0x0D, 0x1A};
    device->Write(frame.data(), frame.size());
    EXPECT_TRUE(device->WaitWritten(1000));
    EXPECT_FALSE(device->OutputPending());
    ASSERT_TRUE(AwaitInput(*device, frame.size()));
    std::vector<std::uint8_t> echoed;
    for (std::size_t i = 0; i < frame.size(); ++i) echoed.push_back(device->ReadByte());
    EXPECT_EQ(echoed, frame);
    EXPECT_EQ(device->InputCount(), 0u);
    EXPECT_EQ(device->TakeLineErrors(), 0u);
    device->Close();
}

TEST_F(Win32PtyPort, ALargeFrameIsWrittenWhole) {
    auto device = devices->Open(DevicePath(port), SerialSettings{});
    std::vector<std::uint8_t> page(259);
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7);
    device->Write(page.data(), page.size());
    EXPECT_TRUE(device->WaitWritten(1000));
    ASSERT_TRUE(AwaitInput(*device, page.size()));
    std::vector<std::uint8_t> echoed;
    for (std::size_t i = 0; i < page.size(); ++i) echoed.push_back(device->ReadByte());
    EXPECT_EQ(echoed, page);
}

TEST_F(Win32PtyPort, PurgeDiscardsWaitingInput) {
    auto device = devices->Open(DevicePath(port), SerialSettings{});
    const std::uint8_t bytes[3] = {1, 2, 3};
    device->Write(bytes, 3);
    ASSERT_TRUE(AwaitInput(*device, 3));
    device->PurgeInput();
    EXPECT_EQ(device->InputCount(), 0u);
    device->Close();
    device->PurgeInput();  // a closed device: nothing to do, no error
}

TEST_F(Win32PtyPort, ThePortIsFreeAgainOnceClosed) {
    auto probe = MakeWin32PortProbe();
    EXPECT_TRUE(probe->CanOpen(DevicePath(port)));
    devices->Open(DevicePath(port), SerialSettings{})->Close();
    EXPECT_TRUE(probe->CanOpen(DevicePath(port)));
    auto again = devices->Open(DevicePath(port), SerialSettings{});
    EXPECT_NE(again, nullptr);
}

TEST_F(Win32PtyPort, TheWatchStartsAndStopsWithoutReportingFailures) {
    auto device = devices->Open(DevicePath(port), SerialSettings{});
    std::vector<WatchEvent::Kind> seen;
    std::mutex mutex;
    device->StartWatch([&](const WatchEvent& e) {
        std::lock_guard lock(mutex);
        seen.push_back(e.kind);
    });
    const std::uint8_t b = 0x55;
    device->Write(&b, 1);
    ASSERT_TRUE(AwaitInput(*device, 1));
    EXPECT_EQ(device->ReadByte(), 0x55);
    std::this_thread::sleep_for(50ms);
    device->StopWatch();
    std::lock_guard lock(mutex);
    for (WatchEvent::Kind kind : seen) EXPECT_NE(kind, WatchEvent::Failure);
}

TEST_F(Win32PtyPort, AClosedDeviceRefusesItsCalls) {
    auto device = devices->Open(DevicePath(port), SerialSettings{});
    device->Close();
    const std::uint8_t b = 0;
    EXPECT_THROW(device->Write(&b, 1), DeviceError);
    EXPECT_THROW(device->InputCount(), DeviceError);
    EXPECT_THROW(device->ReadByte(), DeviceError);
    EXPECT_THROW(device->SetModemLine(ModemLine::DTR, true), DeviceError);
}

// The serial-port component on the Win32 device: opening with the real-time priority class,
// the data path, and the closing that restores the priority.
class Win32PtyComPort : public Win32PtyPort {
  protected:
    void SetUp() override {
        Win32PtyPort::SetUp();
        if (IsSkipped()) return;
        clock = MakeRealClock();
        platform.clock = clock.get();
        platform.timeline = nullptr;
        platform.serial = devices.get();
        platform.process = process.get();
        InstallPlatform(platform);
        app = std::make_unique<MessageLoop>();
        com = std::make_unique<SerialPort>("ComPort");
        com->OnError = [this](SerialPort*, SerialPortError& e, PortErrorAction& action) {
            errors.push_back(e.Message());
            action = PortErrorAction::caAbort;
        };
    }
    void TearDown() override {
        com.reset();
        app.reset();
    }
    fake::FakePlatform fake;
    Platform platform = fake.Wiring();
    std::unique_ptr<Clock> clock;
    std::unique_ptr<ProcessControl> process = MakeWin32Process();
    std::unique_ptr<MessageLoop> app;
    std::unique_ptr<SerialPort> com;
    std::vector<std::string> errors;
};

TEST_F(Win32PtyComPort, OpensWritesReadsAndCloses) {
    com->SetDeviceName(DevicePath(port));
    com->SetActive(true);
    ASSERT_TRUE(com->Active()) << (errors.empty() ? "" : errors.front());
    const auto raised = wintest::PriorityClass();
    EXPECT_TRUE(raised == wintest::Priority::RealTime || raised == wintest::Priority::High);
    const std::uint8_t frame[4] = {0xF5, 0xDF, 0xFF, 0x00};
    com->Write(frame, 4, true);
    EXPECT_FALSE(com->WritePending());
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (com->InputCount() < 4 && std::chrono::steady_clock::now() < deadline) {
        app->ProcessMessages();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(com->InputCount(), 4);
    for (std::uint8_t b : frame) EXPECT_EQ(com->ReadByte(), b);
    com->SetActive(false);
    EXPECT_EQ(wintest::PriorityClass(), wintest::Priority::Normal);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Win32PtyComPort, AMissingPortIsReportedAndStaysClosed) {
    com->SetDeviceName("\\\\.\\COM199");
    app->Dispatch([&] { com->SetActive(true); });
    EXPECT_FALSE(com->Active());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(wintest::PriorityClass(), wintest::Priority::Normal);
}

}  // namespace
}  // namespace bw

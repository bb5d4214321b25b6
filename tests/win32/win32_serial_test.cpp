// The serial device on the Win32 communications API. The data path runs over a COM port that
// Wine maps to a pseudo-terminal whose other end echoes every byte (scripts/test-windows sets
// it up and names it in BW_PTY_COM); without it those tests are skipped. A pseudo-terminal has
// no modem lines, so those are left to the component's scripted tests.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/comport.h"
#include "platform/win32/win32_backend.h"
#include "support/fake_platform.h"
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
        app = std::make_unique<TApplication>();
        com = std::make_unique<TComPort>("ComPort");
        com->OnError = [this](TComPort*, EComError& e, TComAction& action) {
            errors.push_back(e.Message());
            action = TComAction::caAbort;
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
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TComPort> com;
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

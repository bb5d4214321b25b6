// When the Linux backend counts written bytes as gone: not when a converter's driver reports
// its queue empty (the chip's FIFO has taken them) but once they have left the wire, at the
// line's byte time, on the platform's clock (virtual here).

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/linux_serial.h"
#include "pty_pair.h"
#include "scripted_tty.h"

namespace bw::test {
namespace {

constexpr double kByteMs = 10 * 1000.0 / 9600;  // 8N1 at 9600 baud

struct WireCase {
    const char* name;
    std::vector<std::pair<double, int>> writes;    // at (ms), bytes
    int stalled = 0;                               // then a stall keeps this many queued
    std::vector<std::pair<double, bool>> pending;  // at (ms), OutputPending
    double written_at;  // when WaitWritten(5) after the last write returns; < 0: false
};

class WireTime : public ::testing::Test {
  public:
    void SetUp() override { ASSERT_GE(pty.master(), 0); }
    void Start(const WireCase& c) {
        script = TtyScript{};
        clock = MakeVirtualClock();
        device =
            MakeLinuxSerialDevices(kUucpLockDir, std::make_shared<ScriptedTty>(script), clock.get())
                ->Open(pty.device_name(), SerialSettings{});
        const std::vector<std::uint8_t> bytes(512, 0x55);
        for (const auto& [at, n] : c.writes) {
            clock->AdvanceTo(at);
            device->Write(bytes.data(), static_cast<std::size_t>(n));
        }
        script.queued_output = c.stalled;
    }
    void TearDown() override {
        if (device) device->Close();
    }

    PtyPair pty;
    TtyScript script;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<SerialDevice> device;
};

TEST_F(WireTime, OutputIsPendingUntilTheLastByteHasLeftTheWire) {
    const double frame = 259 * kByteMs;
    const WireCase kCases[] = {
        {"page frame: driver queue empty, bytes still on the wire",
         {{0, 259}},
         0,
         {{0, true}, {frame - 0.05, true}, {frame + 0.05, false}},
         frame},
        {"back-to-back writes add up",
         {{0, 100}, {50, 100}},
         0,
         {{200 * kByteMs - 0.05, true}, {200 * kByteMs + 0.05, false}},
         200 * kByteMs},
        {"a write after the line went idle starts afresh",
         {{0, 100}, {200, 100}},
         0,
         {{200 + 100 * kByteMs - 0.05, true}, {200 + 100 * kByteMs + 0.05, false}},
         200 + 100 * kByteMs},
        {"a stalled converter stays pending", {{0, 3}}, 64, {{1000, true}, {60000, true}}, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Start(c);
        for (const auto& [at, pending] : c.pending) {
            clock->AdvanceTo(at);
            EXPECT_EQ(device->OutputPending(), pending) << "at " << at << " ms";
        }
        device->Close();

        Start(c);
        if (c.written_at >= 0) {
            EXPECT_TRUE(device->WaitWritten(5));
            EXPECT_NEAR(clock->Now(), c.written_at, 0.01);
        } else {
            const double start = clock->Now();
            EXPECT_FALSE(device->WaitWritten(5));
            // Bounded by the wire time of what the driver still holds, plus the slack.
            EXPECT_NEAR(clock->Now(), start + c.stalled * kByteMs + 5, 1.01);
        }
        device->Close();
    }
}

}  // namespace
}  // namespace bw::test

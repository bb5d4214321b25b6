#pragma once
// One table for every serial backend: a converter's driver reports written bytes as gone once
// the chip's FIFO has them, so a backend counts them as written only once they have left the
// wire, at the line's byte time, on the platform's (virtual) clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace bw::test {

inline constexpr double kWireByteMs = 10 * 1000.0 / 9600;  // 8N1 at 9600 baud

struct WireCase {
    const char* name;
    std::vector<std::pair<double, int>> writes;    // at (ms), bytes
    int stalled = 0;                               // then the driver keeps this many queued
    std::vector<std::pair<double, bool>> pending;  // at (ms), OutputPending
    double written_at;  // when WaitWritten(5) after the last write returns; < 0: false
};

inline std::vector<WireCase> WireCases() {
    const double byte = kWireByteMs, frame = 259 * byte;
    return {
        {"page frame: driver queue empty, bytes still on the wire",
         {{0, 259}},
         0,
         {{0, true}, {frame - 0.05, true}, {frame + 0.05, false}},
         frame},
        {"back-to-back writes add up",
         {{0, 100}, {50, 100}},
         0,
         {{200 * byte - 0.05, true}, {200 * byte + 0.05, false}},
         200 * byte},
        {"a write after the line went idle starts afresh",
         {{0, 100}, {200, 100}},
         0,
         {{200 + 100 * byte - 0.05, true}, {200 + 100 * byte + 0.05, false}},
         200 + 100 * byte},
        {"a stalled converter stays pending", {{0, 3}}, 64, {{1000, true}, {60000, true}}, -1},
    };
}

// The backend under test: opens a device on `clock` whose driver, after `Stall(n)`, keeps n
// bytes in its queue.
class WireBackend {
  public:
    virtual ~WireBackend() = default;
    virtual std::unique_ptr<SerialDevice> Open(Clock& clock) = 0;
    virtual void Stall(int queued) = 0;
};

// Runs `c` twice, each on a new device: once reading OutputPending at the case's moments,
// once waiting for the output to be written.
inline void RunWireCase(const WireCase& c, WireBackend& backend) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes(512, 0x55);
    for (const bool waiting : {false, true}) {
        auto clock = MakeVirtualClock();
        auto device = backend.Open(*clock);
        for (const auto& [at, n] : c.writes) {
            clock->AdvanceTo(at);
            device->Write(bytes.data(), static_cast<std::size_t>(n));
        }
        backend.Stall(c.stalled);
        if (!waiting) {
            for (const auto& [at, pending] : c.pending) {
                clock->AdvanceTo(at);
                EXPECT_EQ(device->OutputPending(), pending) << "at " << at << " ms";
            }
        } else if (c.written_at >= 0) {
            EXPECT_TRUE(device->WaitWritten(5));
            EXPECT_NEAR(clock->Now(), c.written_at, 0.01);
        } else {
            const double start = clock->Now();
            EXPECT_FALSE(device->WaitWritten(5));
            // Bounded by the wire time of what the driver still holds, plus the slack.
            EXPECT_NEAR(clock->Now(), start + c.stalled * kWireByteMs + 5, 1.01);
        }
        device->Close();
    }
}

}  // namespace bw::test

// The Linux drain wait also asks the converter's own transmitter: a driver that reports the
// chip's transmitter-empty bit (TIOCSERGETLSR) shows bytes still in the chip's FIFO, which its
// queue (TIOCOUTQ) never counts; a tty without that report (a pty) is judged as before. The
// report is as old as the chip's last status packet: a "not empty" is asked of the chip again,
// and an "empty" counts only from a packet the chip sent after it took the bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/linux/linux_serial.h"
#include "pty_pair.h"
#include "scripted_tty.h"

namespace bw::test {
namespace {

constexpr double kByteMs = 10 / 9.6;

struct LsrCase {
    const char* name;
    std::optional<bool> transmitter_empty;
    std::optional<bool> chip_empty;  // what asking the chip itself finds
    bool pending_after_the_wire;     // once the byte's wire time is over
    bool close_skips_the_wait;       // close() would otherwise wait for the chip (30 s)
};

TEST(LinuxDrain, TheChipsTransmitterCountsWhereTheDriverReportsIt) {
    const LsrCase cases[] = {
        {"no report (pty)", std::nullopt, std::nullopt, false, false},
        {"chip empty", true, std::nullopt, false, false},
        // The report came before the chip sent its last byte; the chip itself is empty. The
        // closing goes by the report alone: it spares close() a wait that nothing needs.
        {"report older than the chip", false, true, false, true},
        {"byte held in the chip", false, false, true, true},
    };
    PtyPair pty;
    ASSERT_GE(pty.master(), 0);
    for (const LsrCase& c : cases) {
        SCOPED_TRACE(c.name);
        TtyScript script;
        script.transmitter_empty = c.transmitter_empty;
        script.chip_empty = c.chip_empty;
        auto clock = MakeVirtualClock();
        auto device =
            MakeLinuxSerialDevices(kUucpLockDir, std::make_shared<ScriptedTty>(script), clock.get())
                ->Open(pty.device_name(), SerialSettings{});
        const std::uint8_t b = 0x00;
        device->Write(&b, 1);
        EXPECT_TRUE(device->OutputPending());  // on the wire
        clock->AdvanceTo(kByteMs + 0.01);
        EXPECT_EQ(device->OutputPending(), c.pending_after_the_wire);
        const double start = clock->Now();
        EXPECT_EQ(device->WaitWritten(20), !c.pending_after_the_wire);
        // A held byte is given its slack, then the wait gives up.
        if (c.pending_after_the_wire) {
            EXPECT_GE(clock->Now() - start, 20);
        }
        device->Close();
        const bool skipped = std::count(script.events.begin(), script.events.end(),
                                        std::string("closing wait none")) > 0;
        EXPECT_EQ(skipped, c.close_skips_the_wait);
    }
}

// A chip behind the scripted driver: it takes the byte from the driver's queue `taken_ms`
// after the write and sends its status once per latency period, the first packet after the
// write `next_packet_ms` after it; the driver's report is the last packet's. Its transmitter
// sends the byte in its wire time, or (stalled) keeps it.
struct ChipCase {
    const char* name;
    bool stalled;
    double taken_ms;
    double next_packet_ms;
    int latency_timer_ms;    // as the driver shows it; 0: none (its default, 16 ms)
    bool answers_in_time;    // a look that asks the chip itself gets its answer
    double seen_sent_at_ms;  // the look of a drain wait (every 10 ms) that finds it sent; -1: none
};

double SeenSentAt(const ChipCase& c, PtyPair& pty) {
    TtyScript script;
    script.latency_timer_ms = c.latency_timer_ms;
    const double period = c.latency_timer_ms > 0 ? c.latency_timer_ms : 16;
    auto clock = MakeVirtualClock();
    auto device =
        MakeLinuxSerialDevices(kUucpLockDir, std::make_shared<ScriptedTty>(script), clock.get())
            ->Open(pty.device_name(), SerialSettings{});
    const std::uint8_t b = 0x70;
    device->Write(&b, 1);
    const auto chip_empty = [&](double t) {
        return t < c.taken_ms || (!c.stalled && t >= c.taken_ms + kByteMs);
    };
    for (double t = 0; t <= 960; t += 10) {
        clock->AdvanceTo(t);
        const double last_packet =
            t < c.next_packet_ms
                ? -1
                : c.next_packet_ms + period * std::floor((t - c.next_packet_ms) / period);
        script.in_flight_output = t < c.taken_ms ? 1 : 0;
        script.transmitter_empty = chip_empty(last_packet);
        script.chip_empty = c.answers_in_time && chip_empty(t);
        if (!device->OutputPending()) return t;
    }
    return -1;
}

TEST(LinuxDrain, AnEmptyTransmitterCountsOnlyFromAReportMadeAfterTheChipTookTheByte) {
    const ChipCase cases[] = {
        // The report from before the chip had the byte says "empty" until its next packet.
        {"stalled, the next packet after the first look", true, 0, 12, 0, true, -1},
        {"stalled, the next packet before the first look", true, 0, 2, 0, true, -1},
        {"stalled, a latency timer of 32 ms read from the device", true, 0, 25, 32, true, -1},
        {"stalled, the fast run's 1 ms", true, 0, 0.5, 1, true, -1},
        // A packet after the write but before the chip took the byte, the next one late.
        {"stalled, the byte taken late", true, 5, 4.5, 0, false, -1},
        // A byte that leaves is seen sent at the first look after its wire time, as before...
        {"sent, the next packet after the first look", false, 0, 12, 0, true, 10},
        {"sent, the next packet before the first look", false, 0, 2, 0, true, 10},
        // ...or, when the chip's own answer is late, once a packet after it has surely come:
        // one latency period and 4 ms after the driver's queue was seen empty.
        {"sent, the chip's answer late", false, 0, 12, 0, false, 20},
        {"sent, the chip's answer late, the byte taken late", false, 5, 12, 0, false, 30},
        {"sent, the chip's answer late, 1 ms timer", false, 0, 0.5, 1, false, 10},
    };
    PtyPair pty;
    ASSERT_GE(pty.master(), 0);
    for (const ChipCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeenSentAt(c, pty), c.seen_sent_at_ms);
    }
}

// Closing right after a byte that a stalled chip keeps: the driver's report from before the
// write says "empty", yet close() would wait its 30 s for the chip.
TEST(LinuxDrain, ClosingRightAfterAWriteAsksTheChip) {
    PtyPair pty;
    ASSERT_GE(pty.master(), 0);
    TtyScript script;
    script.transmitter_empty = true;
    script.chip_empty = false;
    auto clock = MakeVirtualClock();
    auto device =
        MakeLinuxSerialDevices(kUucpLockDir, std::make_shared<ScriptedTty>(script), clock.get())
            ->Open(pty.device_name(), SerialSettings{});
    const std::uint8_t b = 0x70;
    device->Write(&b, 1);
    clock->AdvanceTo(5);
    device->Close();
    EXPECT_EQ(
        std::count(script.events.begin(), script.events.end(), std::string("closing wait none")),
        1);
}

}  // namespace
}  // namespace bw::test

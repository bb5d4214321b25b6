// The Linux drain wait also asks the converter's own transmitter: a driver that reports the
// chip's transmitter-empty bit (TIOCSERGETLSR) shows bytes still in the chip's FIFO, which its
// queue (TIOCOUTQ) never counts; a tty without that report (a pty) is judged as before. The
// report is as old as the chip's last status packet: a "not empty" is asked of the chip again.

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace bw::test

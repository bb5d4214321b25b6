// When the Linux backend counts written bytes as gone: not when a converter's driver reports
// its queue empty (the chip's FIFO has taken them) but once they have left the wire, at the
// line's byte time, on the platform's clock (virtual here).

#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/linux_serial.h"
#include "pty_pair.h"
#include "scripted_tty.h"
#include "support/wire_time_cases.h"

namespace bw::test {
namespace {

// The driver is scripted (its queue, the stall); the tty is a pty's far end.
class LinuxWireBackend : public WireBackend {
  public:
    std::unique_ptr<SerialDevice> Open(Clock& clock) override {
        script = TtyScript{};
        return MakeLinuxSerialDevices(kUucpLockDir, std::make_shared<ScriptedTty>(script), &clock)
            ->Open(pty.device_name(), SerialSettings{});
    }
    void Stall(int queued) override { script.queued_output = queued; }

    PtyPair pty;
    TtyScript script;
};

TEST(WireTime, OutputIsPendingUntilTheLastByteHasLeftTheWire) {
    LinuxWireBackend backend;
    ASSERT_GE(backend.pty.master(), 0);
    for (const WireCase& c : WireCases()) RunWireCase(c, backend);
}

}  // namespace
}  // namespace bw::test

#pragma once
// The emulated converter as a USB device behind a USB/IP connection: it answers the standard
// requests on the control endpoint from its descriptors, passes vendor requests to the chip,
// and holds bulk transfers until the chip completes them: an OUT transfer when the FIFO has
// taken all its bytes, an IN transfer when the chip sends its next packet.

#include <deque>
#include <string>

#include "eventlog/bytes.h"
#include "sim/ft232r/ft232r_chip.h"
#include "sim/ft232r/usbip_protocol.h"

namespace bw::sim::ft232r {

class Device {
  public:
    Device(Chip& chip, std::string serial) : chip_(chip), serial_(std::move(serial)) {}

    void Submit(const usbip::Submit& s, double now);
    void Unlink(const usbip::Unlink& u);
    // Completes what the chip has done by `now`.
    void Pump(double now);
    // The messages for the client since the last call.
    Bytes TakeOutput();
    // When Pump has something to do next (infinity: only when the client sends).
    double NextDue(double now) const;

    bool Unplugged() const { return chip_.Unplugged(); }
    std::size_t PendingIn() const { return in_.size(); }
    std::size_t PendingOut() const { return out_.size(); }

  private:
    struct Transfer {
        usbip::Submit submit;
        std::size_t taken = 0;  // OUT: bytes the FIFO has taken
    };

    void Control(const usbip::Submit& s, double now);
    std::optional<Bytes> Standard(const Setup& setup);
    void Complete(std::uint32_t seqnum, std::int32_t status, std::uint32_t length,
                  const Bytes& data = {});

    Chip& chip_;
    std::string serial_;
    std::deque<Transfer> out_;
    std::deque<Transfer> in_;
    Bytes output_;
};

}  // namespace bw::sim::ft232r

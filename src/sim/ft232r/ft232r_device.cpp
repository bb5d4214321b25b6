/*
 * Turns USB/IP submissions into work on the Chip. Control transfers are answered inside Submit.
 * Bulk OUT and IN transfers wait in out_ and in_ until Pump finishes them. Pump first advances the
 * chip to `now`. It then feeds each OUT transfer's bytes into the FIFO in order, and hands each
 * due IN packet to the oldest waiting IN transfer. Every reply is encoded and appended to output_,
 * which TakeOutput hands over once. NextDue tells the owner when Pump next has work.
 */
#include "sim/ft232r/ft232r_device.h"

#include <algorithm>

#include "sim/ft232r/ft232r_descriptors.h"

namespace bw::sim::ft232r {
namespace {

constexpr std::uint8_t kTypeMask = 0x60;
constexpr std::uint8_t kTypeStandard = 0x00;
constexpr std::uint8_t kTypeVendor = 0x40;
constexpr std::uint8_t kDirIn = 0x80;

constexpr std::uint8_t kGetStatus = 0;
constexpr std::uint8_t kClearFeature = 1;
constexpr std::uint8_t kSetFeature = 3;
constexpr std::uint8_t kSetAddress = 5;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kGetConfiguration = 8;
constexpr std::uint8_t kSetConfiguration = 9;
constexpr std::uint8_t kGetInterface = 10;
constexpr std::uint8_t kSetInterface = 11;

// `p` must hold the 8-byte setup packet; wValue, wIndex and wLength sit little-endian at offsets
// 2, 4 and 6.
Setup ReadSetup(const std::uint8_t* p) {
    Setup s;
    s.request_type = p[0];
    s.request = p[1];
    s.value = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    s.index = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
    s.length = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
    return s;
}

}  // namespace

void Device::Submit(const usbip::Submit& s, double now) {
    // Only the endpoint number counts here; 0x81 masks to 1. The direction is checked separately
    // from s.direction.
    const std::uint32_t ep = s.ep & 0x0F;
    if (ep == 0) {
        Control(s, now);
    } else if (ep == (kBulkOut & 0x0F) && s.direction == usbip::kDirOut) {
        out_.push_back(Transfer{s, 0});
    } else if (ep == (kBulkIn & 0x0F) && s.direction == usbip::kDirIn) {
        in_.push_back(Transfer{s, 0});
    } else {
        // A wrong endpoint, or the right endpoint with the wrong direction, is stalled at once
        // with no data.
        Complete(s.seqnum, usbip::kStatusStall, 0);
    }
    // Runs after every submission, so a new OUT transfer is taken at once and a packet already due
    // meets a newly queued IN transfer.
    Pump(now);
}

void Device::Unlink(const usbip::Unlink& u) {
    // Only bulk transfers can still be queued, since control transfers complete inside Submit. OUT
    // is searched first, then IN.
    for (auto* queue : {&out_, &in_}) {
        auto it = std::find_if(queue->begin(), queue->end(), [&](const Transfer& t) {
            return t.submit.seqnum == u.unlink_seqnum;
        });
        if (it != queue->end()) {
            queue->erase(it);
            Bytes r = usbip::RetUnlink(u.seqnum, usbip::kStatusUnlinked);
            output_.insert(output_.end(), r.begin(), r.end());
            return;
        }
    }
    // Already completed: the client will see (or has seen) its answer.
    Bytes r = usbip::RetUnlink(u.seqnum, usbip::kStatusOk);
    output_.insert(output_.end(), r.begin(), r.end());
}

void Device::Pump(double now) {
    // Advancing first frees the FIFO room and collects the received bytes the wire has produced by
    // `now`, before any transfer is served.
    chip_.Advance(now);
    while (!out_.empty() && !chip_.Unplugged()) {
        Transfer& t = out_.front();
        const Bytes& d = t.submit.data;
        // Accept may take only part of the data. `taken` keeps the progress, so the next Pump
        // offers only the rest. The break below keeps later OUT transfers behind a partly taken
        // one, preserving byte order.
        t.taken += chip_.Accept(d.data() + t.taken, d.size() - t.taken, now);
        if (t.taken < d.size()) break;
        // Reported only once every byte is in the FIFO, with the full length.
        Complete(t.submit.seqnum, usbip::kStatusOk, static_cast<std::uint32_t>(d.size()));
        out_.pop_front();
    }
    // Once the chip is unplugged neither loop runs, and queued transfers stay unanswered.
    while (!in_.empty() && !chip_.Unplugged()) {
        std::optional<Bytes> packet = chip_.InPacket(now);
        if (!packet) break;
        const usbip::Submit& s = in_.front().submit;
        // A packet longer than the transfer's buffer is cut to fit and the rest is discarded. A
        // 64-byte packet into a 32-byte transfer, for example, delivers its first 32 bytes.
        if (packet->size() > s.length) packet->resize(s.length);
        Complete(s.seqnum, usbip::kStatusOk, static_cast<std::uint32_t>(packet->size()), *packet);
        in_.pop_front();
    }
}

Bytes Device::TakeOutput() {
    Bytes out;
    // The swap leaves output_ empty, so each message is handed out exactly once.
    out.swap(output_);
    return out;
}

double Device::NextDue(double now) const {
    double next = chip_.NextOnWire();
    // Without a waiting IN transfer, a due packet waits for the client.
    if (!in_.empty()) next = std::min(next, chip_.NextPacket(now));
    return next;
}

void Device::Complete(std::uint32_t seqnum, std::int32_t status, std::uint32_t length,
                      const Bytes& data) {
    Bytes r = usbip::RetSubmit(seqnum, status, length, data);
    output_.insert(output_.end(), r.begin(), r.end());
}

void Device::Control(const usbip::Submit& s, double now) {
    const Setup setup = ReadSetup(s.setup);
    std::optional<Bytes> answer;
    // Bits 5 and 6 of bmRequestType pick the type. Class (0x20) and reserved types get no answer
    // and are stalled.
    if ((setup.request_type & kTypeMask) == kTypeVendor)
        answer = chip_.Vendor(setup, now);
    else if ((setup.request_type & kTypeMask) == kTypeStandard)
        answer = Standard(setup);
    if (!answer) {
        Complete(s.seqnum, usbip::kStatusStall, 0);
        return;
    }
    // Device-to-host answers are cut to the smallest of their size, wLength and the transfer's
    // buffer. For example, a device descriptor asked with wLength 8 returns 8 of its 18 bytes.
    // Host-to-device requests report the length of the data the host sent.
    if (setup.request_type & kDirIn) {
        std::size_t n = std::min<std::size_t>({answer->size(), setup.length, s.length});
        answer->resize(n);
        Complete(s.seqnum, usbip::kStatusOk, static_cast<std::uint32_t>(n), *answer);
    } else {
        Complete(s.seqnum, usbip::kStatusOk, static_cast<std::uint32_t>(s.data.size()));
    }
}

// The high byte of wValue picks the descriptor type and the low byte its index. GET_STATUS,
// GET_CONFIGURATION and GET_INTERFACE return fixed values. The SET and feature requests are
// accepted with an empty answer and change nothing here.
std::optional<Bytes> Device::Standard(const Setup& s) {
    switch (s.request) {
        case kGetDescriptor:
            switch (s.value >> 8) {
                case 1:
                    return DeviceDescriptor(!serial_.empty());
                case 2:
                    return ConfigurationDescriptor();
                case 3:
                    // The language ID in wIndex is not checked.
                    return StringDescriptor(static_cast<std::uint8_t>(s.value), serial_);
                default:
                    return std::nullopt;  // no qualifier, no BOS: a full-speed USB 2.0 device
            }
        case kGetStatus:
            return Bytes{0, 0};
        case kGetConfiguration:
            return Bytes{1};
        case kGetInterface:
            return Bytes{0};
        case kSetAddress:
        case kSetConfiguration:
        case kSetInterface:
        case kClearFeature:
        case kSetFeature:
            return Bytes{};
        default:
            return std::nullopt;
    }
}

}  // namespace bw::sim::ft232r

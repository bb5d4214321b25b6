/*
 * Builds and parses USB/IP messages as big-endian byte vectors. The writers append fixed-size
 * fields in wire order: operation replies start from OpHeaderBytes, URB messages from the 20-byte
 * header PutBasic writes. UrbReader works the other way: Feed only buffers bytes, and Next cuts
 * off one whole message at a time, leaving the buffer untouched until a message's header and any
 * OUT payload have fully arrived.
 */
#include "sim/ft232r/usbip_protocol.h"

#include <algorithm>

namespace bw::sim::usbip {
namespace {

// Writes exactly `size` bytes, at most size - 1 characters and then zeros, so the field always
// ends in a zero: "1-1" in a 32-byte field is 3 characters and 29 zeros.
void PutString(Bytes& out, const std::string& s, std::size_t size) {
    std::size_t n = std::min(s.size(), size - 1);
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), size - n, 0);
}

// The record is 312 bytes: 256 path, 32 busid, three 4-byte and three 2-byte numbers, then six
// single bytes, the last being the interface count.
void PutDevice(Bytes& out, const DeviceInfo& d) {
    PutString(out, d.path, kPathSize);
    PutString(out, d.busid, kBusIdSize);
    Put32(out, d.busnum);
    Put32(out, d.devnum);
    Put32(out, d.speed);
    Put16(out, d.vendor);
    Put16(out, d.product);
    Put16(out, d.bcd_device);
    out.push_back(d.cls);
    out.push_back(d.subclass);
    out.push_back(d.protocol);
    out.push_back(d.configuration_value);
    out.push_back(d.configurations);
    out.push_back(static_cast<std::uint8_t>(d.interfaces.size()));
}

// Every URB message starts with these 20 bytes; the server's replies pass 0 for devid, direction
// and ep.
void PutBasic(Bytes& out, std::uint32_t command, std::uint32_t seqnum, std::uint32_t devid,
              std::uint32_t direction, std::uint32_t ep) {
    Put32(out, command);
    Put32(out, seqnum);
    Put32(out, devid);
    Put32(out, direction);
    Put32(out, ep);
}

}  // namespace

// Most significant byte first: Put32 of 0x01020304 appends 01 02 03 04.
void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v >> 16));
    Put16(out, static_cast<std::uint16_t>(v));
}

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t{Get16(p)} << 16) | Get16(p + 2);
}

Bytes OpHeaderBytes(std::uint16_t code, std::uint32_t status) {
    Bytes out;
    Put16(out, kVersion);
    Put16(out, code);
    Put32(out, status);
    return out;
}

Bytes DevlistReply(const std::vector<DeviceInfo>& devices) {
    // After the header come the device count, then each device record followed by its interfaces,
    // four bytes each.
    Bytes out = OpHeaderBytes(kOpRepDevlist, 0);
    Put32(out, static_cast<std::uint32_t>(devices.size()));
    for (const DeviceInfo& d : devices) {
        PutDevice(out, d);
        for (const Interface& i : d.interfaces) {
            out.push_back(i.cls);
            out.push_back(i.subclass);
            out.push_back(i.protocol);
            out.push_back(0);  // padding
        }
    }
    return out;
}

Bytes ImportReply(const DeviceInfo* device) {
    // Status 0 with the device record, or status 1 with only the 8-byte header.
    Bytes out = OpHeaderBytes(kOpRepImport, device ? 0 : 1);
    if (device) PutDevice(out, *device);
    return out;
}

Bytes ImportRequest(const std::string& busid) {
    Bytes out = OpHeaderBytes(kOpReqImport, 0);
    PutString(out, busid, kBusIdSize);
    return out;
}

Bytes RetSubmit(std::uint32_t seqnum, std::int32_t status, std::uint32_t actual_length,
                const Bytes& in_data) {
    Bytes out;
    // The 20-byte basic header, five words and 8 zero bytes where the setup field sits make the
    // 48-byte URB header; the IN data follows it.
    PutBasic(out, kRetSubmit, seqnum, 0, 0, 0);
    Put32(out, static_cast<std::uint32_t>(status));
    Put32(out, actual_length);
    Put32(out, 0);  // start frame
    Put32(out, 0);  // number of packets: none, this is no isochronous transfer
    Put32(out, 0);  // error count
    out.insert(out.end(), 8, 0);
    out.insert(out.end(), in_data.begin(), in_data.end());
    return out;
}

Bytes RetUnlink(std::uint32_t seqnum, std::int32_t status) {
    Bytes out;
    PutBasic(out, kRetUnlink, seqnum, 0, 0, 0);
    Put32(out, static_cast<std::uint32_t>(status));
    out.insert(out.end(), 24, 0);
    return out;
}

Bytes SubmitBytes(const Submit& s) {
    Bytes out;
    PutBasic(out, kCmdSubmit, s.seqnum, s.devid, s.direction, s.ep);
    Put32(out, s.transfer_flags);
    Put32(out, s.length);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(s.number_of_packets));
    Put32(out, s.interval);
    out.insert(out.end(), s.setup, s.setup + 8);
    // Only OUT transfers carry data after the header; for IN, length is how much the device may
    // return.
    if (s.direction == kDirOut) out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

Bytes UnlinkBytes(const Unlink& u) {
    Bytes out;
    PutBasic(out, kCmdUnlink, u.seqnum, u.devid, 0, 0);
    Put32(out, u.unlink_seqnum);
    out.insert(out.end(), 24, 0);
    return out;
}

OpHeader ReadOpHeader(const std::uint8_t* p) {
    return OpHeader{Get16(p), Get16(p + 2), Get32(p + 4)};
}

std::string ReadBusId(const std::uint8_t* p) {
    // Stops at the first zero, reading at most kBusIdSize bytes, so an unterminated field gives
    // all 32 characters.
    std::size_t n = 0;
    while (n < kBusIdSize && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

void UrbReader::Feed(const std::uint8_t* data, std::size_t size) {
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<UrbReader::Message> UrbReader::Next() {
    if (buffer_.size() < kUrbHeaderSize) return std::nullopt;
    const std::uint8_t* p = buffer_.data();
    std::uint32_t command = Get32(p);
    if (command == kCmdUnlink) {
        // The unlink's own seqnum is at offset 4, the devid at 8, and the seqnum of the submit to
        // cancel at 20, the first word after the basic header.
        Unlink u{Get32(p + 4), Get32(p + 8), Get32(p + 20)};
        buffer_.erase(buffer_.begin(), buffer_.begin() + kUrbHeaderSize);
        return u;
    }
    if (command != kCmdSubmit) throw Malformed{"unknown command " + std::to_string(command)};
    Submit s;
    s.seqnum = Get32(p + 4);
    s.devid = Get32(p + 8);
    s.direction = Get32(p + 12);
    s.ep = Get32(p + 16);
    s.transfer_flags = Get32(p + 20);
    s.length = Get32(p + 24);
    // Offset 28, the start frame, is not read.
    s.number_of_packets = static_cast<std::int32_t>(Get32(p + 32));
    s.interval = Get32(p + 36);
    std::copy(p + 40, p + 48, s.setup);
    if (s.number_of_packets > 0) throw Malformed{"isochronous transfers are not served"};
    // An FT232R moves at most a few hundred bytes per transfer; anything huge is garbage.
    constexpr std::uint32_t kLargestTransfer = 1 << 20;
    // Checked before waiting for the payload, so a garbage length cannot keep the reader buffering
    // for up to 4 GiB.
    if (s.length > kLargestTransfer) throw Malformed{"transfer too large"};
    std::size_t payload = s.direction == kDirOut ? s.length : 0;
    // An incomplete payload leaves the buffer as it is and the next call parses the header again;
    // an OUT of 3 bytes needs 51 buffered bytes.
    if (buffer_.size() < kUrbHeaderSize + payload) return std::nullopt;
    s.data.assign(buffer_.begin() + kUrbHeaderSize,
                  buffer_.begin() + static_cast<std::ptrdiff_t>(kUrbHeaderSize + payload));
    buffer_.erase(buffer_.begin(),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(kUrbHeaderSize + payload));
    return s;
}

}  // namespace bw::sim::usbip

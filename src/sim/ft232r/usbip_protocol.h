#pragma once
// The USB/IP wire format: the operation messages that list and import a device, and the URB
// messages that travel on an imported connection. Every field is big-endian on the wire.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "eventlog/bytes.h"

namespace bw::sim::usbip {

constexpr std::uint16_t kVersion = 0x0111;
constexpr std::uint16_t kOpReqDevlist = 0x8005;
constexpr std::uint16_t kOpRepDevlist = 0x0005;
constexpr std::uint16_t kOpReqImport = 0x8003;
constexpr std::uint16_t kOpRepImport = 0x0003;
constexpr std::uint32_t kCmdSubmit = 1;
constexpr std::uint32_t kCmdUnlink = 2;
constexpr std::uint32_t kRetSubmit = 3;
constexpr std::uint32_t kRetUnlink = 4;
constexpr std::uint32_t kDirOut = 0;
constexpr std::uint32_t kDirIn = 1;

constexpr std::size_t kOpHeaderSize = 8;
constexpr std::size_t kBusIdSize = 32;
constexpr std::size_t kPathSize = 256;
constexpr std::size_t kUrbHeaderSize = 48;

// Status codes of a URB as the kernel knows them (negative errno values).
constexpr std::int32_t kStatusOk = 0;
constexpr std::int32_t kStatusStall = -32;      // -EPIPE
constexpr std::int32_t kStatusUnlinked = -104;  // -ECONNRESET

constexpr std::uint32_t kSpeedFull = 2;

struct Interface {
    std::uint8_t cls = 0, subclass = 0, protocol = 0;
};

// A device as the operation messages describe it.
struct DeviceInfo {
    std::string path;
    std::string busid;
    std::uint32_t busnum = 1, devnum = 1, speed = kSpeedFull;
    std::uint16_t vendor = 0, product = 0, bcd_device = 0;
    std::uint8_t cls = 0, subclass = 0, protocol = 0;
    std::uint8_t configuration_value = 1, configurations = 1;
    std::vector<Interface> interfaces;
};

struct OpHeader {
    std::uint16_t version = 0;
    std::uint16_t code = 0;
    std::uint32_t status = 0;
};

struct Submit {
    std::uint32_t seqnum = 0, devid = 0, direction = 0, ep = 0;
    std::uint32_t transfer_flags = 0, length = 0;
    std::int32_t number_of_packets = 0;
    std::uint32_t interval = 0;
    std::uint8_t setup[8] = {};
    Bytes data;  // OUT only
};

struct Unlink {
    std::uint32_t seqnum = 0, devid = 0, unlink_seqnum = 0;
};

// Writing.
Bytes OpHeaderBytes(std::uint16_t code, std::uint32_t status);
Bytes DevlistReply(const std::vector<DeviceInfo>& devices);
// `device` null: the import is refused (status 1).
Bytes ImportReply(const DeviceInfo* device);
Bytes ImportRequest(const std::string& busid);  // the client's side, for tests and probes
Bytes RetSubmit(std::uint32_t seqnum, std::int32_t status, std::uint32_t actual_length,
                const Bytes& in_data);
Bytes RetUnlink(std::uint32_t seqnum, std::int32_t status);
Bytes SubmitBytes(const Submit& s);  // the client's side
Bytes UnlinkBytes(const Unlink& u);  // the client's side

// Reading.
OpHeader ReadOpHeader(const std::uint8_t* p);
std::string ReadBusId(const std::uint8_t* p);  // 32 bytes, zero-terminated

// Takes the byte stream of an imported connection apart into whole messages.
class UrbReader {
  public:
    using Message = std::variant<Submit, Unlink>;
    struct Malformed {
        std::string what;
    };

    void Feed(const std::uint8_t* data, std::size_t size);
    // The next whole message; nothing while more bytes are needed. Throws Malformed for a
    // command this server cannot understand (the connection is then closed).
    std::optional<Message> Next();

  private:
    Bytes buffer_;
};

// Big-endian helpers.
void Put16(Bytes& out, std::uint16_t v);
void Put32(Bytes& out, std::uint32_t v);
std::uint16_t Get16(const std::uint8_t* p);
std::uint32_t Get32(const std::uint8_t* p);

}  // namespace bw::sim::usbip

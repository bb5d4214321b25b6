#pragma once
// The descriptors an FT232R presents on the bus: vendor 0403, product 6001, release 6.00,
// one configuration with one vendor-specific interface holding a bulk IN and a bulk OUT
// endpoint of 64 bytes (a full-speed device).

#include <cstdint>
#include <optional>
#include <string>

#include "eventlog/bytes.h"
#include "sim/ft232r/usbip_protocol.h"

namespace bw::sim::ft232r {

constexpr std::uint16_t kVendor = 0x0403;
constexpr std::uint16_t kProduct = 0x6001;
constexpr std::uint16_t kBcdDevice = 0x0600;
constexpr std::uint8_t kBulkIn = 0x81;
constexpr std::uint8_t kBulkOut = 0x02;
constexpr std::size_t kMaxPacket = 64;
constexpr const char* kDefaultSerial = "A6008isP";

// `has_serial`: the device names a serial number string; a converter whose maker wrote none
// names none.
Bytes DeviceDescriptor(bool has_serial);
Bytes ConfigurationDescriptor();
// String descriptor `index` (0: the language list); nothing for an index the device lacks
// (the serial number's when `serial` is empty).
std::optional<Bytes> StringDescriptor(std::uint8_t index, const std::string& serial);

// How the device shows in the USB/IP device list, exported under `busid`.
usbip::DeviceInfo ExportInfo(const std::string& busid);

}  // namespace bw::sim::ft232r

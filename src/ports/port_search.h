#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bw {

constexpr int kPortNameBufferSize = 56;  // 55 characters and the terminating zero
// The name of the port last chosen, without the device prefix; "COM1" at start.
extern char PortNameBuffer[kPortNameBufferSize];

// Finds the converter's port, opens it and plays the tone: 1. Any other value: no port open.
std::uint8_t SearchPort();
// Test-opens the port `name` and hands it to ComPort's DeviceName: 1, or 0 after a report.
std::uint8_t OpenPort(const char* name);

// The converter's port name from its key, read as the search reads it but without a report;
// nothing when the key or its "PortName" cannot be read.
std::optional<std::string> ConverterPortNameOf(const std::string& device_name);

// Back to the state at start: PortNameBuffer "COM1", no port filter.
void ResetPortState();

}  // namespace bw

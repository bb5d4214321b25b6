#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bw {

// Finds the converter's port, opens it and plays the tone: 1. Any other value: no port open.
std::uint8_t SearchPort();
// Test-opens the port `name` and hands it to ComPort's DeviceName: 1, or 0 after a report.
std::uint8_t OpenPort(const char* name);
// The test opening alone: true when the port exists and nobody holds it. Nothing is reported.
bool TestOpenPort(const std::string& name);
// What the test opening's failure says.
std::string PortNotOpenedText(const std::string& name);

// The converter's port name from its key, read as the search reads it but without a report;
// nothing when the key or its "PortName" cannot be read.
std::optional<std::string> ConverterPortNameOf(const std::string& device_name);

}  // namespace bw

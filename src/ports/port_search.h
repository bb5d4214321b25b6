#pragma once
// The port search and the opening of the port the operator picks, on the window's port.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os_services.h"
#include "window/main_form.h"

namespace bw {

// Finds the converter's port (the first that passes the form's --serial and --port), opens it
// on the form's port and plays the tone. The facts of
// the converter whose port is open; nothing (after the search's report) when none is.
std::optional<ConverterFacts> SearchPort(MainWindow& form);
// Test-opens the port `name` and hands it to the form's port: 1, or 0 after a report.
std::uint8_t OpenPort(MainWindow& form, const char* name);
// The test opening alone: true when the port exists and nobody holds it. Nothing is reported.
bool TestOpenPort(const std::string& name);
// What the test opening's failure says.
std::string PortNotOpenedText(const std::string& name);

// The converter's port name from its key, read as the search reads it but without a report;
// nothing when the key or its "PortName" cannot be read.
std::optional<std::string> ConverterPortNameOf(const std::string& device_name);

}  // namespace bw

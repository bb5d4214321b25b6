#pragma once
// What is known of one converter: what a bench names it by and what its run's record keeps.

#include <optional>
#include <string>

namespace bw {

struct ConverterFacts {
    std::optional<std::string> serial;    // the USB serial number as --serial takes it
    std::optional<std::string> location;  // the USB location, where known
    std::string port;                     // as the port list shows it ("" when unreadable)
};

}  // namespace bw

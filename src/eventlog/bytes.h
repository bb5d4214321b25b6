#pragma once
// Byte strings of the simulated line, and their hex spelling in scenarios and in the log.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

using Bytes = std::vector<std::uint8_t>;

// "B0", "b0 01", "" -> bytes; blanks between bytes are allowed. Nothing on bad input.
std::optional<Bytes> ParseHex(const std::string& text);
// Upper-case hex without separators ("41 80 00" -> "418000").
std::string ToHex(const std::uint8_t* data, std::size_t size);
inline std::string ToHex(const Bytes& b) {
    return ToHex(b.data(), b.size());
}

}  // namespace bw

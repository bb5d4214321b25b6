#pragma once
// SHA-256 (Qt's on Linux, the system provider's on Windows), for the fingerprints of the alert tone
// and the board's flash in the event log.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bw {

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);

}  // namespace bw

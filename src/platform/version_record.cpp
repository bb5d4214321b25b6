#include "version_record.h"

#include <cstring>

#include "os_services.h"

namespace bw {
namespace {

// Two numbers of the version in one double word, the first in the high half.
std::uint32_t Packed(std::uint16_t high, std::uint16_t low) {
    return (std::uint32_t{high} << 16) | low;
}

}  // namespace

std::vector<std::uint8_t> VersionInfo::ReadBlock(const std::string& /*exe_path*/) {
    const ExecutableVersion version = Read();
    if (version.state == ExecutableVersion::State::kNone) return {};
    std::vector<std::uint8_t> block(sizeof(VersionRecord), 0);
    // Unreadable: a block is there, but it is all zeros: no marker, no signature.
    if (version.state == ExecutableVersion::State::kUnreadable) return block;
    VersionRecord record{};
    std::memcpy(record.marker, kVersionRecordMarker, sizeof record.marker);
    record.language = version.language;
    record.fixed.dwSignature = kFixedFileInfoSignature;
    record.fixed.dwStrucVersion = 0x00010000;
    const auto& n = version.numbers;
    record.fixed.dwFileVersionMS = record.fixed.dwProductVersionMS = Packed(n[0], n[1]);
    record.fixed.dwFileVersionLS = record.fixed.dwProductVersionLS = Packed(n[2], n[3]);
    std::memcpy(block.data(), &record, sizeof record);
    return block;
}

}  // namespace bw

#pragma once
// The raw version record that the Win32-named version calls of system_api.h hand out, and
// the fixed file-information layout read from it. The program itself reads the version as an
// ExecutableVersion; VersionInfo::ReadBlock makes this record from it for those calls alone.

#include <cstdint>

#include "executable_version.h"

namespace bw {

struct VS_FIXEDFILEINFO {
    std::uint32_t dwSignature;  // 0xFEEF04BD
    std::uint32_t dwStrucVersion;
    std::uint32_t dwFileVersionMS;  // high 16 bits: first number, low 16 bits: second number
    std::uint32_t dwFileVersionLS;
    std::uint32_t dwProductVersionMS;
    std::uint32_t dwProductVersionLS;
    std::uint32_t dwFileFlagsMask;
    std::uint32_t dwFileFlags;
    std::uint32_t dwFileOS;
    std::uint32_t dwFileType;
    std::uint32_t dwFileSubtype;
    std::uint32_t dwFileDateMS;
    std::uint32_t dwFileDateLS;
};

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// 16 bytes that mark the record inside an executable file.
constexpr char kVersionRecordMarker[17] = "BRENNWERK-VERREC";

// The record: marker, language, fixed information.
struct VersionRecord {
    char marker[16];
    std::uint32_t language;
    VS_FIXEDFILEINFO fixed;
};

}  // namespace bw

#pragma once
// The version record an executable carries (the build embeds one from CMake), and the
// fixed file-information layout read from it.

#include <cstdint>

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
constexpr std::uint32_t kVersionLanguageGerman = 1031;

// The record as stored in the executable: marker, language, fixed information.
struct VersionRecord {
    char marker[16];
    std::uint32_t language;
    VS_FIXEDFILEINFO fixed;
};

}  // namespace bw

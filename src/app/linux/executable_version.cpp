// The executable's own version record, embedded at build time. BW_VERSION_MS and
// BW_VERSION_LS come from the one version number in the top-level CMakeLists.

#include "platform/version_record.h"

namespace {

[[gnu::used, gnu::section(".bw_version")]] const bw::VersionRecord kVersionRecord = {
    {'B', 'R', 'E', 'N', 'N', 'W', 'E', 'R', 'K', '-', 'V', 'E', 'R', 'R', 'E', 'C'},
    bw::kVersionLanguageGerman,
    {
        bw::kFixedFileInfoSignature,
        0x00010000,     // structure version 1.0
        BW_VERSION_MS,  // file version
        BW_VERSION_LS,
        BW_VERSION_MS,  // product version
        BW_VERSION_LS,
        0x3F,  // flags mask
        0,     // flags
        0x4,   // 32-bit Windows-style executable
        1,     // application
        0,
        0,
        0,
    },
};

}  // namespace

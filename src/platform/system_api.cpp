/*
 * Answers the Windows-named version and process calls from the installed platform backends. Each
 * call looks up its service in Services() and returns the Windows failure value (0, or an empty
 * string) when that service is absent. GetFileVersionInfoSizeA and GetFileVersionInfoA each read
 * the version block again, so the size and the copy come from separate reads. VerQueryValueA then
 * checks the copied record's marker and signature, and points into the caller's buffer at its
 * fixed part.
 */
#include "system_api.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "application.h"
#include "os_services.h"
#include "platform.h"
#include "strands.h"

namespace bw::sys {

// ---- Version information -------------------------------------------------------------------

namespace {

// The block is empty when no version service is installed or the name is null, and every caller
// treats empty as failure.
std::vector<std::uint8_t> ReadVersionBlock(const char* file_name) {
    VersionInfo* version = Services().version;
    if (!version || !file_name) return {};
    return version->ReadBlock(file_name);
}

}  // namespace

DWORD GetFileVersionInfoSizeA(const char* file_name, DWORD* handle) {
    if (handle) *handle = 0;
    std::vector<std::uint8_t> block = ReadVersionBlock(file_name);
    if (block.empty()) return 0;
    // Never less than a whole record, so that VerQueryValueA on a block of this size stays
    // inside it even when the record in the file is cut short.
    return static_cast<DWORD>(std::max(block.size(), sizeof(VersionRecord)));
}

BOOL GetFileVersionInfoA(const char* file_name, DWORD /*handle*/, DWORD size, void* data) {
    if (!data) return 0;
    std::vector<std::uint8_t> block = ReadVersionBlock(file_name);
    // Both the block that was read and the caller's buffer must hold a whole record, because
    // VerQueryValueA copies one out without any length.
    if (block.size() < sizeof(VersionRecord) || size < sizeof(VersionRecord)) return 0;
    // Copies at most `size` bytes. With size 200 and a block of 150, 150 bytes are copied and the
    // rest of the buffer keeps its old contents.
    std::memcpy(data, block.data(), std::min<std::size_t>(size, block.size()));
    return 1;
}

BOOL VerQueryValueA(const void* block, const char* sub_block, void** buffer, UINT* size) {
    if (!block || !sub_block || !buffer || std::strcmp(sub_block, "\\") != 0) return 0;
    VersionRecord record;
    // Reads a whole record from the block. This is safe from overrun only because
    // GetFileVersionInfoSizeA never reports less than one record.
    std::memcpy(&record, block, sizeof record);
    if (std::memcmp(record.marker, kVersionRecordMarker, sizeof record.marker) != 0 ||
        record.fixed.dwSignature != kFixedFileInfoSignature)
        return 0;
    auto* bytes = static_cast<const std::uint8_t*>(block);
    *buffer = const_cast<std::uint8_t*>(bytes + offsetof(VersionRecord, fixed));
    if (size) *size = sizeof(VS_FIXEDFILEINFO);
    return 1;
}

// ---- Process -------------------------------------------------------------------------------

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    WorkingDirectory* cwd = Services().cwd;
    std::optional<std::string> dir = cwd ? cwd->Current() : std::nullopt;
    if (!dir) return 0;
    DWORD length = static_cast<DWORD>(dir->size());
    // Working through "C:\x" (length 4): a size of 4 returns 5, the size needed; a size of 5
    // copies 5 bytes and returns 4.
    if (!buffer || size <= length) return length + 1;  // the size needed, with the zero
    std::memcpy(buffer, dir->c_str(), length + 1);
    return length;
}

std::string ProcessArgumentZero() {
    ProcessControl* process = Services().process;
    return process ? process->ExecutablePath() : std::string();
}

}  // namespace bw::sys

// The executable's version resource, read with the system's own calls and handed on as the
// platform's version record: its fixed file information and its language.

#include <cstring>
#include <vector>

#include "win32_api.h"
#include "win32_backend.h"

namespace bw {
namespace {

std::uint32_t Language(const std::vector<std::uint8_t>& block) {
    void* translation = nullptr;
    UINT size = 0;
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &size) &&
        translation && size >= sizeof(WORD))
        return *static_cast<const WORD*>(translation);
    return 0;
}

class Win32VersionInfo : public VersionInfo {
  public:
    std::vector<std::uint8_t> ReadBlock(const std::string& exe_path) override {
        const std::wstring path = win32::Widen(exe_path);  // the program's paths are UTF-8
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (size == 0) return {};  // no version information at all
        // A resource that is present but cannot be read hands on a record without its
        // marker: the reader then shows the version as 0.0.
        std::vector<std::uint8_t> record(sizeof(VersionRecord), 0);
        std::vector<std::uint8_t> block(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return record;
        void* fixed = nullptr;
        UINT fixed_size = 0;
        if (!VerQueryValueA(block.data(), "\\", &fixed, &fixed_size) || !fixed ||
            fixed_size < sizeof(bw::VS_FIXEDFILEINFO))
            return record;
        VersionRecord out{};
        std::memcpy(out.marker, kVersionRecordMarker, sizeof out.marker);
        out.language = Language(block);
        std::memcpy(&out.fixed, fixed, sizeof out.fixed);
        std::memcpy(record.data(), &out, sizeof out);
        return record;
    }
};

}  // namespace

std::unique_ptr<VersionInfo> MakeWin32VersionInfo() {
    return std::make_unique<Win32VersionInfo>();
}

}  // namespace bw

// The version resource of an executable, read with the system's own calls: its fixed file
// information (the file version) and its language.

#include <vector>

#include "win32_api.h"
#include "win32_backend.h"

namespace bw {
namespace {

using State = ExecutableVersion::State;

std::uint16_t Language(const std::vector<std::uint8_t>& block) {
    void* translation = nullptr;
    UINT size = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &size) &&
        translation && size >= sizeof(WORD))
        return *static_cast<const WORD*>(translation);
    return 0;
}

// The block's root value, when it is there, whole and signed as fixed file information.
const ::VS_FIXEDFILEINFO* FixedInfo(const std::vector<std::uint8_t>& block) {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\", &value, &size) || !value ||
        size < sizeof(::VS_FIXEDFILEINFO))
        return nullptr;
    const auto* fixed = static_cast<const ::VS_FIXEDFILEINFO*>(value);
    return fixed->dwSignature == VS_FFI_SIGNATURE ? fixed : nullptr;
}

ExecutableVersion ReadVersionResource(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return {};  // no version information at all (or no such file)
    std::vector<std::uint8_t> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {State::kUnreadable};
    const ::VS_FIXEDFILEINFO* fixed = FixedInfo(block);
    if (!fixed) return {State::kUnreadable};
    return {State::kRead,
            {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)},
            Language(block)};
}

class Win32VersionInfo : public VersionInfo {
  public:
    explicit Win32VersionInfo(std::wstring path) : path_(std::move(path)) {}
    ExecutableVersion Read() const override { return ReadVersionResource(path_); }

  private:
    std::wstring path_;
};

}  // namespace

std::unique_ptr<VersionInfo> MakeWin32VersionInfo(const std::string& file) {
    // The program's paths are UTF-8.
    return std::make_unique<Win32VersionInfo>(file.empty() ? win32::OwnExecutablePath()
                                                           : win32::Widen(file));
}

}  // namespace bw

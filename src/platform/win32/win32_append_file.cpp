// Appending records on Windows: FILE_APPEND_DATA alone makes each write land whole at the
// file's end, also with another process appending; FlushFileBuffers puts it on the disk.

#include "win32_api.h"
#include "win32_backend.h"

namespace bw {
namespace {

class Win32AppendFile : public AppendFile {
  public:
    explicit Win32AppendFile(HANDLE file) : file_(file) {}
    ~Win32AppendFile() override { CloseHandle(file_); }
    Win32AppendFile(const Win32AppendFile&) = delete;
    Win32AppendFile& operator=(const Win32AppendFile&) = delete;

    bool Append(const std::string& bytes) override {
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return false;
        return written == bytes.size() && FlushFileBuffers(file_);
    }

  private:
    HANDLE file_;
};

}  // namespace

std::unique_ptr<AppendFile> OpenWin32AppendFile(const std::string& path) {
    HANDLE file = CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<Win32AppendFile>(file);
}

std::optional<std::string> Win32StateRunLog() {
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring base(size, L'\0');
    base.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), size));
    if (base.empty()) return std::nullopt;
    const std::wstring folder = base + L"\\Brennwerk";
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::nullopt;
    return win32::Narrow(folder + L"\\runs.jsonl");
}

}  // namespace bw

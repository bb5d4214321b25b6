// Appending records on Windows: FILE_APPEND_DATA alone makes each write land whole at the
// file's end, also with another process appending; FlushFileBuffers puts it on the disk.

#include "win32_api.h"
#include "win32_backend.h"

namespace bw {
namespace {

class Win32AppendFile : public AppendFile {
  public:
    explicit Win32AppendFile(HANDLE file) : file_(file) {}
    // Owns the handle and closes it when the object goes; copying is deleted so it is closed only
    // once.
    ~Win32AppendFile() override { CloseHandle(file_); }
    Win32AppendFile(const Win32AppendFile&) = delete;
    Win32AppendFile& operator=(const Win32AppendFile&) = delete;

    bool Append(const std::string& bytes) override {
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return false;
        // A short write counts as a failure, and success also needs the flush to the disk to
        // succeed.
        return written == bytes.size() && FlushFileBuffers(file_);
    }

  private:
    HANDLE file_;
};

// Why CreateFileW refused `path`: a folder in its place says "access denied" too.
WriteRefusal WriteRefusalOf(DWORD error, const std::wstring& path) {
    switch (error) {
        case ERROR_ACCESS_DENIED: {
            // A folder at the path also yields access denied; its attributes tell the two cases
            // apart.
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return WriteRefusal::kFolder;
            return WriteRefusal::kNotPermitted;
        }
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            // Both codes are reported as a folder missing on the way to the file.
            return WriteRefusal::kMissingFolder;
        case ERROR_WRITE_PROTECT:
            return WriteRefusal::kReadOnly;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return WriteRefusal::kNoSpace;
        default:
            return WriteRefusal::kOther;
    }
}

}  // namespace

std::unique_ptr<AppendFile> OpenWin32AppendFile(const std::string& path, WriteRefusal* why) {
    const std::wstring wide = win32::Widen(path);
    HANDLE file =
        CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (why) *why = WriteRefusalOf(GetLastError(), wide);
        return nullptr;
    }
    // A device or pipe behind the name, such as a console or NUL, is refused: only a disk file is
    // taken.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        if (why) *why = WriteRefusal::kNotRegular;
        return nullptr;
    }
    if (why) *why = WriteRefusal::kNone;
    return std::make_unique<Win32AppendFile>(file);
}

StateLog Win32StateRunLog() {
    // Called without a buffer, it returns the size needed including the terminating null; the
    // second call returns the length without it, so the resize drops that null.
    const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return {"", "", WriteRefusal::kNoPlace};
    std::wstring base(size, L'\0');
    base.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), size));
    if (base.empty()) return {"", "", WriteRefusal::kNoPlace};
    const std::wstring folder = base + L"\\Brennwerk";
    // A folder that exists already is fine; any other failure reports the folder with its reason
    // and no log path.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return {win32::Narrow(folder), "", WriteRefusalOf(GetLastError(), folder)};
    return {win32::Narrow(folder), win32::Narrow(folder + L"\\runs.jsonl"), WriteRefusal::kNone};
}

}  // namespace bw

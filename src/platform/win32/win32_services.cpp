// The working directory, files, sound and the process's priority class.

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/stdio_file.h"
#include "win32_api.h"
#include "win32_backend.h"

namespace bw {
namespace {

// Paths go to and come from the system in UTF-16 and are UTF-8 in the program: a folder named
// in a script outside the system's code page (a Polish name on a German PC) is found as well.
class Win32WorkingDirectory : public WorkingDirectory {
  public:
    std::optional<std::string> Current() const override {
        DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return std::nullopt;
        std::vector<wchar_t> buffer(needed);
        DWORD n = GetCurrentDirectoryW(needed, buffer.data());
        if (n == 0 || n >= needed) return std::nullopt;
        return win32::Narrow(std::wstring(buffer.data(), n));
    }
};

OpenedFile Refuse(HANDLE file, FileRefusal why) {
    CloseHandle(file);
    return RefusedFile(why);
}

// An existing file on a disk, not a directory, a pipe or a device (which could keep a read
// waiting without end), of at most kMaxReadFileSize bytes.
OpenedFile OpenRegularFile(const std::string& path) {
    const std::wstring wide = win32::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return RefusedFile(FileRefusal::kCannotOpen);
    // Shared as the C run-time's fopen shares it.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return RefusedFile(FileRefusal::kCannotOpen);
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size))
        return Refuse(file, FileRefusal::kCannotOpen);
    if (static_cast<std::uint64_t>(size.QuadPart) > kMaxReadFileSize)
        return Refuse(file, FileRefusal::kTooLarge);
    // Binary: the platform's text-file reader does the text mode's work itself.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) return Refuse(file, FileRefusal::kCannotOpen);
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        _close(fd);  // closes the handle with it
        return RefusedFile(FileRefusal::kCannotOpen);
    }
    return OpenedFile{AdoptFile(stream), FileRefusal::kNone};
}

class Win32Files : public Files {
  public:
    OpenedFile Open(const std::string& path) override { return OpenRegularFile(path); }
    std::unique_ptr<ByteSource> OpenRead(const std::string& path) override {
        return Open(path).source;
    }
    char PathSeparator() const override { return '\\'; }
    std::unique_ptr<AppendFile> OpenAppend(const std::string& path,
                                           WriteRefusal* why = nullptr) override {
        return OpenWin32AppendFile(path, why);
    }
    StateLog StateRunLog() override { return Win32StateRunLog(); }
};

class Win32Sound : public Sound {
    static DWORD WINAPI PlayImage(LPVOID param) {
        std::unique_ptr<std::vector<std::uint8_t>> image(
            static_cast<std::vector<std::uint8_t>*>(param));
        PlaySoundA(reinterpret_cast<LPCSTR>(image->data()), nullptr, SND_SYNC | SND_MEMORY);
        return 0;
    }

  public:
    // The first sound of a process loads the audio driver, which takes its time (a fifth of
    // a second under Wine in the rig, even with SND_ASYNC): a thread of its own waits for
    // that and plays its own copy, and the caller goes on at once.
    void PlayAsync(const std::uint8_t* wave, std::size_t size) override {
        auto image = std::make_unique<std::vector<std::uint8_t>>(wave, wave + size);
        HANDLE thread = CreateThread(nullptr, 0, PlayImage, image.get(), 0, nullptr);
        if (thread) {
            image.release();  // the thread's now
            CloseHandle(thread);
            return;
        }
        PlaySoundA(reinterpret_cast<LPCSTR>(wave), nullptr, SND_ASYNC | SND_MEMORY);
    }
    void Beep() override { MessageBeep(0); }
};

class Win32Process : public ProcessControl {
  public:
    // The program's waits of 10 ms would last a whole scheduler tick (15.6 ms) otherwise.
    Win32Process() { timeBeginPeriod(1); }
    ~Win32Process() override { timeEndPeriod(1); }
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    std::string HostName() const override {
        wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
        DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
        return GetComputerNameW(name, &size) ? win32::Narrow(std::wstring(name, size)) : "";
    }

    // FILETIME counts 100 ns from 1601-01-01; 11644473600 s lie between that and 1970.
    std::int64_t UtcNowMs() const override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const std::uint64_t ticks =
            (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        return static_cast<std::int64_t>(ticks / 10000) - 11644473600000LL;
    }

    std::string ExecutablePath() const override {
        return win32::Narrow(win32::OwnExecutablePath());
    }

    // Without the right to the real-time class Windows grants the high one; never fails.
    void RaisePriority() override {
        if (raised_) return;
        raised_ = true;
        saved_ = GetPriorityClass(GetCurrentProcess());
        SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    }

    void RestorePriority() override {
        if (!raised_) return;
        raised_ = false;
        if (saved_ != 0) SetPriorityClass(GetCurrentProcess(), saved_);
    }

  private:
    bool raised_ = false;
    DWORD saved_ = 0;
};

}  // namespace

std::unique_ptr<WorkingDirectory> MakeWin32WorkingDirectory() {
    return std::make_unique<Win32WorkingDirectory>();
}

std::unique_ptr<Files> MakeWin32Files() {
    return std::make_unique<Win32Files>();
}

std::unique_ptr<Sound> MakeWin32Sound() {
    return std::make_unique<Win32Sound>();
}

std::unique_ptr<ProcessControl> MakeWin32Process() {
    return std::make_unique<Win32Process>();
}

}  // namespace bw

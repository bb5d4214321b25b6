#pragma once
// The operating-system calls the program makes, under their Windows names and with their
// Windows contracts, served by the installed platform backends.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os_services.h"
#include "version_record.h"

namespace bw::sys {

using LONG = long;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using BYTE = std::uint8_t;

struct RegKeyHandle;
using HKEY = RegKeyHandle*;
extern const HKEY HKEY_LOCAL_MACHINE;
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;

LONG RegOpenKeyA(HKEY key, const char* sub_key, HKEY* result);
// Copies the value's data into `data` when it fits into *data_size bytes (else
// ERROR_MORE_DATA); *data_size receives the value's size. `type` may be null.
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* data_size);
LONG RegCloseKey(HKEY key);

constexpr DWORD LOCALE_USER_DEFAULT = 0x0400;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
// Compares two strings (a length of -1: up to the terminating zero); 0 on failure.
int CompareStringA(DWORD locale, DWORD flags, const char* s1, int n1, const char* s2, int n2);

using HANDLE = void*;
extern const HANDLE INVALID_HANDLE_VALUE;
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// Only the test opening of a port is supported: read access, no sharing, existing device.
HANDLE CreateFileA(const char* file_name, DWORD access, DWORD share_mode, void* security,
                   DWORD creation, DWORD flags, HANDLE template_file);
BOOL CloseHandle(HANDLE handle);

DWORD GetFileVersionInfoSizeA(const char* file_name, DWORD* handle);
BOOL GetFileVersionInfoA(const char* file_name, DWORD handle, DWORD size, void* data);
// Only the root block "\\" (the fixed file information) is supported.
BOOL VerQueryValueA(const void* block, const char* sub_block, void** buffer, UINT* size);

// Returns the length written (without the zero), the size needed when `size` is too small,
// or 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
// Argument 0 of the process ("" if there is none).
std::string ProcessArgumentZero();

constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_MEMORY = 0x0004;
BOOL PlaySoundA(const void* sound, void* module, DWORD flags);
BOOL MessageBeep(UINT type);

// Waits `ms` milliseconds on the platform's clock.
void Sleep(DWORD ms);
// Whole milliseconds on the platform's clock since its origin; wraps as Windows' count does.
DWORD GetTickCount();
// The same clock with its fractions, for waits held to a deadline.
double ClockMs();
// Waits until the platform's clock reads `t` (ClockMs); at once when that has passed.
void SleepUntil(double t);
// Ends the process with `code`; never returns.
[[noreturn]] void ExitProcess(UINT code);

// A file opened for reading in text mode, as the C run-time does on Windows on every system:
// carriage returns are dropped and a byte 0x1A ends the file.
class TextFile {
  public:
    virtual ~TextFile() = default;
    virtual int GetChar() = 0;  // the next byte, or -1 (EOF)
};
// Null when the file is refused; `refusal`, when given, then says why (see Files::Open).
std::unique_ptr<TextFile> OpenTextFile(const std::string& path, FileRefusal* refusal = nullptr);
// A file opened for reading its bytes as stored (see Files::Open); null when it is refused, and
// `refusal`, when given, then says why.
std::unique_ptr<ByteSource> OpenFile(const std::string& path, FileRefusal* refusal = nullptr);
// Every byte that is left in `source`, in one pass.
std::vector<std::uint8_t> ReadAll(ByteSource& source);
// Bytes already read, taken in text mode as OpenTextFile takes a file's; `bytes` must outlive
// the reader.
std::unique_ptr<TextFile> TextModeOf(const std::vector<std::uint8_t>& bytes);
// The separator between a directory and a file name on this system.
char PathSeparator();

}  // namespace bw::sys

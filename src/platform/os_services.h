#pragma once
// Operating-system services the program relies on, each a small interface with its backends
// (Linux, Windows) and a simulated one; the program reaches them through the platform's own
// calls (waiting.h, file_reading.h, alerts.h, ...) or through Services().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "executable_version.h"

namespace bw {

constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_DWORD = 4;

struct RegValue {
    std::string name;
    std::uint32_t type = REG_SZ;
    std::vector<std::uint8_t> data;  // REG_SZ: the characters and the terminating zero
};

// Read-only view of HKEY_LOCAL_MACHINE. Key paths compare case-insensitively; a leading
// backslash is ignored.
class Registry {
  public:
    virtual ~Registry() = default;
    // The key's values in the registry's order, or nothing if the key does not exist.
    virtual std::optional<std::vector<RegValue>> ReadKey(const std::string& path) const = 0;
};

// The system's device namespace (DOS device names).
class DeviceNamespace {
  public:
    virtual ~DeviceNamespace() = default;
    // Every name in system order, or nothing if the query fails.
    virtual std::optional<std::vector<std::string>> Names() const = 0;
};

// What is known of one converter: what the search and the bench name it by, and what its
// run's record keeps.
struct ConverterFacts {
    std::optional<std::string> serial;    // the USB serial number as --serial takes it
    std::optional<std::string> location;  // the USB location, where known
    std::string port;                     // as the port list shows it ("" when unreadable)
};

// The serial ports and converters of a system that describes them itself (Linux's device
// tree). A system without one (Windows, the simulated PC) is read through the registry and
// the device namespace instead.
class PortDirectory {
  public:
    virtual ~PortDirectory() = default;
    // Every serial port with hardware behind it, in name order, as the port list shows them;
    // nothing when the system cannot be read.
    virtual std::optional<std::vector<std::string>> Ports() const = 0;
    // The converters of the board's type (USB 0403:6001), in the order of their USB locations
    // (the first one stays the first after a reboot); nothing when the system cannot be read.
    virtual std::optional<std::vector<ConverterFacts>> Converters() const = 0;
};

// The test opening of a port: read-only, no sharing, existing device.
class PortProbe {
  public:
    virtual ~PortProbe() = default;
    // True when the device exists and nobody (this program included) holds it.
    // `path` is the device as SerialDevices::DevicePathOf names it.
    virtual bool CanOpen(const std::string& path) = 0;
};

// The file version of the program's own executable.
class VersionInfo {
  public:
    virtual ~VersionInfo() = default;
    virtual ExecutableVersion Read() const = 0;
};

class WorkingDirectory {
  public:
    virtual ~WorkingDirectory() = default;
    // The current directory as the system reports it, or nothing if it cannot be read.
    virtual std::optional<std::string> Current() const = 0;
};

// A file's raw bytes, read one at a time.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual int Next() = 0;  // 0..255, or -1 at the end
};

// Why a file was not opened for reading.
enum class FileRefusal {
    kNone,
    kCannotOpen,  // missing, not permitted, or not a regular file (a directory, a FIFO, a device)
    kTooLarge,    // more than kMaxReadFileSize bytes
};

// The most a file opened for reading may hold. The program reads one small text file; a larger
// one is refused before a byte is read, so that no reader runs for long or fills the memory.
inline constexpr std::uint64_t kMaxReadFileSize = std::uint64_t{4} << 20;  // 4 MiB

struct OpenedFile {
    std::unique_ptr<ByteSource> source;  // null when refused
    FileRefusal refusal = FileRefusal::kNone;
};

// A file that records are appended to.
class AppendFile {
  public:
    virtual ~AppendFile() = default;
    // Writes `bytes` at the file's end with one write of the system's append mode (so that two
    // writers, in one process or two, never interleave their lines) and flushes them to the
    // disk before it returns; false when any of it failed.
    virtual bool Append(const std::string& bytes) = 0;
};

// Why a file was not opened for appending, or a state folder not taken for records.
enum class WriteRefusal {
    kNone,
    kFolder,         // a folder stands where the file should be
    kMissingFolder,  // the folder the file should be in does not exist
    kNotPermitted,   // no right to write there
    kReadOnly,       // the file system is read-only
    kLink,           // a symbolic link stands there
    kNotRegular,     // a FIFO, a device or a socket stands there
    kNotOwn,         // it belongs to another user, or others may write it
    kNoSpace,        // the file system is full
    kNoPlace,        // the system names no state folder
    kOther,
};

// The file a bench keeps its records in without --log, in the user's state folder; or why not.
struct StateLog {
    std::string folder;  // "" when the system names none
    std::string file;    // "" when refused
    WriteRefusal refusal = WriteRefusal::kNone;
};

class Files {
  public:
    virtual ~Files() = default;
    // Opens a regular file for appending, creating it when missing; a link, a FIFO or a device
    // is refused, never opened for a write that might wait. Null when it cannot be opened;
    // `why`, when given, then says why.
    virtual std::unique_ptr<AppendFile> OpenAppend(const std::string& /*path*/,
                                                   WriteRefusal* why = nullptr) {
        if (why) *why = WriteRefusal::kOther;
        return nullptr;
    }
    // Opens an existing regular file (a symbolic link is followed) for reading, without ever
    // waiting: a FIFO or a device is refused, not opened for a read that might never end. The
    // source never delivers more than kMaxReadFileSize bytes, also if the file grows.
    virtual OpenedFile Open(const std::string& path) {
        std::unique_ptr<ByteSource> source = OpenRead(path);
        const FileRefusal refusal = source ? FileRefusal::kNone : FileRefusal::kCannotOpen;
        return OpenedFile{std::move(source), refusal};
    }
    // The same without the reason of a refusal; null: refused.
    virtual std::unique_ptr<ByteSource> OpenRead(const std::string& path) = 0;
    virtual char PathSeparator() const = 0;
    // Where a bench keeps its run records when no file is named: "runs.jsonl" in the user's
    // state folder, which is made when missing. Refused when the system names no such folder,
    // it cannot be made, or it or the file is not the user's alone.
    virtual StateLog StateRunLog() { return {"", "", WriteRefusal::kNoPlace}; }
};

class Sound {
  public:
    virtual ~Sound() = default;
    // Starts playing a WAVE image and returns at once; the image stays valid while it plays.
    virtual void PlayAsync(const std::uint8_t* wave, std::size_t size) = 0;
    virtual void Beep() = 0;  // the desktop's bell; returns at once
};

class ProcessControl {
  public:
    virtual ~ProcessControl() = default;
    virtual std::string ExecutablePath() const = 0;  // argument 0, "" if there is none
    // The computer's name ("" when the system does not tell).
    virtual std::string HostName() const { return ""; }
    // The calendar's time: milliseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t UtcNowMs() const { return 0; }
    // Raises the scheduling priority as far as the system permits; never fails.
    virtual void RaisePriority() {}
    virtual void RestorePriority() {}
};

}  // namespace bw

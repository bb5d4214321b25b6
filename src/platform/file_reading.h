#pragma once
// Reading the files the program is given, through the installed file service.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os_services.h"

namespace bw {

// A file read in text mode, as the C run-time reads one on Windows, on every system: carriage
// returns are dropped and a byte 0x1A ends the file.
class TextFile {
  public:
    virtual ~TextFile() = default;
    virtual int GetChar() = 0;  // the next byte, or -1 (EOF)
};

// A file opened for reading its bytes as stored (see Files::Open); null when it is refused, and
// `refusal`, when given, then says why.
std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileRefusal* refusal = nullptr);
// The same file in text mode.
std::unique_ptr<TextFile> OpenTextFile(const std::string& path, FileRefusal* refusal = nullptr);
// Every byte that is left in `source`, in one pass.
std::vector<std::uint8_t> ReadAll(ByteSource& source);
// Bytes already read, taken in text mode as OpenTextFile takes a file's; `bytes` must outlive
// the reader.
std::unique_ptr<TextFile> TextModeOf(const std::vector<std::uint8_t>& bytes);
// The separator between a folder and a file name on this system.
char PathSeparator();

}  // namespace bw

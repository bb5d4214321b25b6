#pragma once
// A record file read line by line in chunks: only the line at hand is held, never the file, and
// a line longer than any record is skipped without being held either (a file anybody may write
// to can hold one line of gigabytes).

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// More than any record holds (a record is about 500 bytes; its message a few texts).
inline constexpr std::size_t kMaxRecordLineBytes = 64 * 1024;

struct RecordLine {
    std::uint64_t number = 0;  // from 1
    std::string_view text;     // without its line break (and a carriage return before it)
    bool too_long = false;     // longer than kMaxRecordLineBytes: `text` is empty
};

class RecordFileReader {
  public:
    // `path` in UTF-8. A missing file, a folder or anything that is not a regular file (a FIFO
    // that would wait, a device) is not opened.
    explicit RecordFileReader(const std::string& path);

    bool IsOpen() const { return opened_; }
    // The next line; false at the end of the file or when reading fails (Failed() tells). The
    // line's text is valid until the next call.
    bool Next(RecordLine& line);
    bool Failed() const { return failed_; }

  private:
    bool Refill();

    std::ifstream in_;
    bool opened_ = false;
    bool failed_ = false;
    bool at_end_ = false;
    bool first_chunk_ = true;
    std::vector<char> chunk_;
    std::size_t begin_ = 0;  // the unread part of the chunk
    std::size_t end_ = 0;
    std::string carry_;  // a line that runs over the chunk's end
    bool carry_too_long_ = false;
    std::uint64_t number_ = 0;
};

}  // namespace bw

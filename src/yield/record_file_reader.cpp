/*
 * Splits a file into lines by reading 1 MiB chunks. Next searches the chunk for '\n'. A line that
 * lies wholly in the chunk is returned as a view into it. A line crossing a chunk boundary is
 * gathered in `carry_` up to kMaxRecordLineBytes; beyond that its bytes are dropped and it is only
 * marked too long. Refill loads the next chunk, skips a byte-order mark at the start of the file,
 * and records the end of the file and read errors.
 */
#include "yield/record_file_reader.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace bw {
namespace {

// 1 << 20 = 1,048,576 bytes per read.
constexpr std::size_t kChunkBytes = 1 << 20;

// The path is UTF-8 on both systems; a path made from a plain string would be read in Windows'
// ANSI code page there.
std::filesystem::path PathOfUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string_view WithoutCarriageReturn(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

}  // namespace

// The error_code form keeps a missing or unreadable path from throwing; it just leaves `opened_`
// false.
RecordFileReader::RecordFileReader(const std::string& path) : chunk_(kChunkBytes) {
    std::error_code error;
    const std::filesystem::path file = PathOfUtf8(path);
    if (!std::filesystem::is_regular_file(file, error)) return;
    in_.open(file, std::ios::binary);
    opened_ = in_.is_open();
}

// Called only once the chunk is used up. A short read marks the end so no later read is tried, and
// a bad stream marks failure. It returns false when nothing new was read.
bool RecordFileReader::Refill() {
    if (at_end_ || !opened_) return false;
    in_.read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    begin_ = 0;
    end_ = static_cast<std::size_t>(in_.gcount());
    if (in_.bad()) failed_ = true;
    if (!in_) at_end_ = true;
    // A byte-order mark that an editor put before the first line.
    if (first_chunk_ && end_ >= 3 && std::memcmp(chunk_.data(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
    first_chunk_ = false;
    return end_ > begin_ && !failed_;
}

bool RecordFileReader::Next(RecordLine& line) {
    if (!opened_ || failed_) return false;
    // Cleared only now, because the previous line's text may view `carry_`; that is why a line is
    // valid only until the next call.
    carry_.clear();  // the line the last call gave
    carry_too_long_ = false;
    std::string_view held;
    bool in_chunk = false;
    bool too_long = false;
    bool ended = false;
    for (;;) {
        if (begin_ == end_ && !Refill()) break;
        const char* start = chunk_.data() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t piece =
            newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        begin_ += piece + (newline ? 1 : 0);
        // A whole line with nothing carried is viewed in place without a copy, and its length is
        // checked here too.
        if (newline && carry_.empty() && !carry_too_long_) {
            held = std::string_view(start, piece);  // the whole line lies in the chunk
            in_chunk = true;
            too_long = piece > kMaxRecordLineBytes;
            ended = true;
            break;
        }
        // For example, a line of 60,000 bytes plus 10,000 after the chunk boundary totals 70,000,
        // which is over 65,536. The carried part is then dropped, and later pieces are ignored up
        // to the newline.
        if (!carry_too_long_ && carry_.size() + piece <= kMaxRecordLineBytes) {
            carry_.append(start, piece);
        } else {
            carry_too_long_ = true;
            carry_.clear();
        }
        if (newline) {
            ended = true;
            break;
        }
    }
    if (failed_) return false;
    // A last line without '\n' is still returned, because it sits in `carry_`.
    if (!ended && carry_.empty() && !carry_too_long_) return false;  // the file's end
    if (!in_chunk) {
        too_long = carry_too_long_;
        held = carry_;
    }
    ++number_;
    line.number = number_;
    line.too_long = too_long;
    // Strips one carriage return so files with CRLF line ends read the same.
    line.text = too_long ? std::string_view() : WithoutCarriageReturn(held);
    return true;
}

}  // namespace bw

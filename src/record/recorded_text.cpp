#include "record/recorded_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/escaped_text.h"

namespace bw {
namespace {

void AppendByteEscape(std::string& out, std::uint8_t byte) {
    // "\x", two hex digits and the terminating zero fill exactly five bytes.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

// A backslash at `at` followed by "x" and two hex digits would read as a byte's escape.
bool StartsByteEscape(std::string_view text, std::size_t at) {
    const auto hex = [&](std::size_t i) {
        return i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]));
    };
    // The hex check stops at the text's end, so a "\x4" at the very end is not taken for an
    // escape.
    return text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'x' && hex(at + 2) &&
           hex(at + 3);
}

// The code point of the valid UTF-8 sequence at `at` of `length` bytes.
std::uint32_t CodePoint(std::string_view text, std::size_t at, std::size_t length) {
    // Indexed by sequence length, with index 0 unused: lengths 1 to 4 keep 7, 5, 4 and 3 bits of
    // the lead byte.
    static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // For "é" (C3 A9): 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = static_cast<std::uint8_t>(text[at]) & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
    return code;
}

bool ShownOnlyEscaped(std::uint32_t code) {
    return (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

}  // namespace

std::string RecordedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        // A backslash is valid one-byte UTF-8, so only StartsByteEscape catches it; "\x41" becomes
        // "\x5cx41", and the "x41" after it is copied unchanged.
        if (length == 0 || StartsByteEscape(text, at)) {
            AppendByteEscape(out, static_cast<std::uint8_t>(text[at]));
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string EscapeInvisibles(std::string_view json_line) {
    std::string out;
    out.reserve(json_line.size());
    for (std::size_t at = 0; at < json_line.size();) {
        const std::size_t valid = Utf8SequenceLength(json_line, at);
        // A byte outside valid UTF-8 gets code 0, which is never escaped.
        const std::size_t length = valid == 0 ? 1 : valid;  // a stray byte passes as it is
        const std::uint32_t code = valid != 0 ? CodePoint(json_line, at, length) : 0;
        if (ShownOnlyEscaped(code)) {
            char escape[7];
            // Every escaped code is at most 0x2029, so four hex digits and the zero fill exactly
            // seven bytes.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
            out += escape;
        } else {
            out.append(json_line.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace bw

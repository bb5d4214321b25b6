/*
 * Walks the text one UTF-8 sequence at a time. Each valid sequence is copied unless it is a C0,
 * DEL or C1 control; controls, and every byte that starts no valid sequence, become backslash-x
 * escapes with two hex digits. An invalid byte is escaped alone and the walk resumes at the next
 * byte, so each continuation byte of a broken sequence is escaped in turn.
 */
#include "platform/escaped_text.h"

#include <cstdint>

namespace bw {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The lead byte narrows the second byte's range: E0 needs A0 to BF (no overlong form), ED
        // allows 80 to 9F (no surrogates), F0 needs 90 to BF, and F4 allows 80 to 8F (nothing
        // beyond U+10FFFF).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // This is checked before any later byte is read, so a sequence cut short by the end of the
    // text gives 0 instead of reading past it.
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

namespace {

bool IsControl(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (length == 1) return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F: the C1 controls (0xC2 0x9B is a CSI on some terminals).
    return length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            AppendEscaped(out, text.substr(at, 1));
            ++at;
            continue;
        }
        const std::string_view piece = text.substr(at, length);
        if (IsControl(text, at, length))
            AppendEscaped(out, piece);
        else
            out += piece;
        at += length;
    }
    return out;
}

}  // namespace bw

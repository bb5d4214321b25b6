/*
 * Converts between hex text and byte vectors. ParseHex reads pairs of digits with optional spaces
 * between them, and ToHex writes upper-case pairs with no separators.
 */
#include "eventlog/bytes.h"

#include <cctype>

namespace bw {
namespace {

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Upper-casing makes "a".."f" count like "A".."F"; the unsigned char cast keeps toupper
    // defined for bytes above 127.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Bytes> ParseHex(const std::string& text) {
    Bytes out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A byte is always two digits together: "B 0" is no byte.
        if (i + 1 >= text.size()) return std::nullopt;
        int hi = Nibble(text[i]);
        int lo = Nibble(text[i + 1]);
        // Any non-hex character, a tab included, fails the whole parse, while empty text yields an
        // empty vector.
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
    return out;
}

}  // namespace bw

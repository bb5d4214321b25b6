/*
 * Helpers that build S-record text for the tests: bytes as upper-case hex, S2 records with their
 * count and checksum filled in, and a character source that reads like a file opened in text mode.
 */
#include "srec_text.h"

#include <cstdio>

namespace bw::test {

std::string HexText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}

std::string HexRun(int first, int count) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
    return HexText(bytes);
}

std::string S2(std::uint32_t address, std::string_view data_hex) {
    // The count covers the data bytes plus three address bytes and the checksum byte.
    const int count = static_cast<int>(data_hex.size() / 2) + 4;
    // The top address byte stays out of the sum; S2(0x8000, "AB") sums 5 + 0x80 + 0 + 0xAB =
    // 0x130, whose complemented low byte 0xCF gives kCodeAB.
    int sum = count + ((address >> 8) & 0xFF) + (address & 0xFF);
    for (std::size_t i = 0; i + 1 < data_hex.size(); i += 2) {
        sum += std::stoi(std::string(data_hex.substr(i, 2)), nullptr, 16);
    }
    char head[16];
    std::snprintf(head, sizeof head, "S2%02X%06X", count, address & 0xFFFFFFu);
    char tail[3];
    std::snprintf(tail, sizeof tail, "%02X", ~sum & 0xFF);
    return head + std::string(data_hex) + tail;
}

int TextModeSource::Next() {
    while (pos_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[pos_++]);
        // A 0x1A byte ends the text at once, like end of file in text mode.
        if (c == 0x1A) {
            pos_ = text_.size();
            break;
        }
        // Carriage returns are dropped, so CRLF reads as LF.
        if (c != '\r') return c;
    }
    return kEnd;
}

}  // namespace bw::test

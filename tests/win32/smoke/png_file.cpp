/*
 * Builds a PNG image entirely in memory and writes it in one go. WritePng prefixes each pixel row
 * with a filter byte and hands the rows to Stored, which wraps them in a zlib stream of
 * uncompressed blocks. Chunk then frames the header, that stream and the end marker, each with its
 * length and a CRC computed by Crc. Put32 writes every multi-byte number most significant byte
 * first.
 */
#include "png_file.h"

#include <cstdio>

namespace bw::smoke {
namespace {

// Bitwise CRC-32. `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
// polynomial is XORed in only on those shifts.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& body) {
    Put32(out, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The CRC covers the type and the body but not the length, and is inverted at the end.
    Put32(out, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        // A stored block holds at most 65535 bytes. 70000 raw bytes give a block of 65535 and a
        // final block of 4465. Empty input still makes one empty final block, because this is a
        // do-while loop.
        const std::size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        // The final-block flag, followed by LEN and its complement NLEN, both low byte first.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    Put32(z, (b << 16) | a);
    return z;
}

}  // namespace

bool WritePng(const std::wstring& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        // `rgb` must hold width * height * 3 bytes. A 2 by 1 image gives 1 + 6 = 7 raw bytes.
        auto row = rgb.begin() + static_cast<long>(y) * width * 3;
        raw.insert(raw.end(), row, row + width * 3);
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});
    std::FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // A failing fclose also fails the write, since buffered data may only be flushed there.
    return std::fclose(f) == 0 && ok;
}

}  // namespace bw::smoke

#pragma once
// Writes 24-bit RGB pixels to a PNG file (stored, uncompressed deflate blocks: no zlib).

#include <cstdint>
#include <string>
#include <vector>

namespace bw::smoke {

// `rgb` holds width * height pixels, rows top to bottom, three bytes each.
bool WritePng(const std::wstring& path, int width, int height,
              const std::vector<std::uint8_t>& rgb);

}  // namespace bw::smoke

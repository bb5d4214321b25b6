#pragma once
// Helpers for firmware-file tests: records written the way the reader checks them, the
// images with their erased contents, and a source that delivers a string as a text-mode file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/char_source.h"
#include "firmware/flash_pages.h"
#include "firmware/srec_reader.h"

namespace bw::test {

// "0A1B..." for the bytes.
std::string HexText(const std::vector<std::uint8_t>& bytes);
// `count` bytes counting up from `first` (wrapping at 256), as hex text.
std::string HexRun(int first, int count);

// A type-2 record at the 24-bit `address` with the data `data_hex`, its checksum taken over the
// count and the two low address bytes (the first address byte is left out).
std::string S2(std::uint32_t address, std::string_view data_hex);
// The end record "S804000000FB".
inline constexpr std::string_view kEndRecord = "S804000000FB";

// Images as the file stage obtains them: erased, with the field buffer beside them.
struct Images {
    std::vector<std::uint8_t> code = std::vector<std::uint8_t>(kCodeImageUsed, 0xFF);
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kDataImageUsed, 0xFF);
    std::vector<std::uint8_t> field = std::vector<std::uint8_t>(kFieldBufferSize, 0);
    ImageBuffers Buffers() { return {code, data, field}; }
};

// A string read as a file opened in text mode: carriage returns are dropped and a byte 0x1A
// ends the text.
class TextModeSource : public CharSource {
  public:
    explicit TextModeSource(std::string_view text) : text_(text) {}
    int Next() override;

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace bw::test

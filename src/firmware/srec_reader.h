#pragma once
// The single-pass reader of a Motorola S-record firmware file. It loads data records with a
// 24-bit address field (type 2) into the code-flash or the data-flash image, skips every other
// record type, and stops at the first end record (type 7, 8 or 9); nothing after it is read.
//
// The reader is driven by a few flags, one character at a time. A record goes to the data-flash
// image when the third character of its address is the board's data-flash digit ("2":
// 0x2000-0x2FFF), else to the code-flash image. The first record of each kind anchors its image:
// index 0 holds the byte of that record's page start. The checksum covers the count and the two low
// address bytes only.
//
// Every byte is checked before it is stored: one that would land before the start or past the
// end of its image, a data record without data bytes (its data would never end), and a field
// that would run past the field buffer all refuse the file as malformed.

#include <cstdint>
#include <span>

#include "core/board_profile.h"
#include "firmware/char_source.h"
#include "firmware/firmware_error.h"

namespace bw {

// Where the reader puts what it reads.
struct ImageBuffers {
    std::span<std::uint8_t> code;   // the code-flash image's used bytes
    std::span<std::uint8_t> data;   // the data-flash image's used bytes
    std::span<std::uint8_t> field;  // collects the characters of the field being read
};

// What a reading found, apart from the image bytes themselves.
struct FirmwareLayout {
    FirmwareError error = FirmwareError::kNone;
    bool code_base_set = false;
    std::int32_t code_base = 0;  // address of CodeImage[0]
    bool data_flash_present = false;
    std::int32_t data_base = 0;  // address of DataImage[0]
    std::int32_t code_end = 0;   // one past the highest CodeImage index written
    std::int32_t data_end = 0;   // one past the highest DataImage index written
};

class SrecReader {
  public:
    explicit SrecReader(const ImageBuffers& buffers, const BoardProfile& board = kLcdBoard);

    // Reads from `source` until the first end record or the first error. The images should
    // hold 0xFF beforehand: bytes that no record covers are left as they are.
    FirmwareLayout Run(CharSource& source);

  private:
    enum class Step { kGoOn, kFinished, kUnexpectedEnd, kChecksum, kMalformed };

    // One image and the reader's position in it.
    struct Image {
        std::span<std::uint8_t> bytes;
        bool base_set = false;    // CodeBaseSet / DataFlashPresent
        std::int32_t base = 0;    // CodeBaseAddress / DataBaseAddress
        bool collecting = false;  // InCodeData / InDataData
        std::int32_t offset = 0;  // CodeOffset / DataOffset
        std::int32_t end = 0;
    };

    void Reset();
    Step ReadOne(CharSource& source);
    Step DataStep(std::uint8_t c, CharSource& source);
    Step AddressStep(std::uint8_t c);
    Step CountStep(std::uint8_t c);
    Step MarkSteps(std::uint8_t c);
    Step CompareChecksum(CharSource& source);
    Step Store(Image& image, std::uint8_t value);
    void StartRecordData(Image& image);
    bool Collect(std::uint8_t c);
    int FieldByte(int first) const;
    Image& Target() { return target_is_code_ ? code_ : data_; }
    FirmwareLayout Outcome(Step last) const;

    std::span<std::uint8_t> field_;
    char data_flash_digit_;
    std::int32_t page_bytes_;
    Image code_;
    Image data_;
    bool after_s_ = false;         // AfterS
    bool in_count_ = false;        // InCount
    bool in_address_ = false;      // InAddress
    bool target_is_code_ = false;  // TargetIsCode
    int field_length_ = 0;         // FieldLength
    std::int32_t record_address_ = 0;
    std::int32_t data_length_ = 0;
    int record_sum_ = 0;
};

}  // namespace bw

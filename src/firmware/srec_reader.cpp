#include "firmware/srec_reader.h"

#include <algorithm>

#include "firmware/flash_pages.h"
#include "firmware/hex_digit.h"

namespace bw {

namespace {

constexpr int kCountChars = 2;
constexpr int kAddressChars = 6;
constexpr int kByteChars = 2;
// The count covers three address bytes and the checksum besides the data.
constexpr int kCountOverhead = 4;
// Where the middle and the low address byte start in the address field; the middle byte's first
// character selects the data-flash image.
constexpr int kMiddleByteChar = 2;
constexpr int kLowByteChar = 4;

}  // namespace

SrecReader::SrecReader(const ImageBuffers& buffers, const BoardProfile& board)
    : field_(buffers.field),
      data_flash_digit_(board.data_flash_digit),
      page_bytes_(board.page_bytes) {
    code_.bytes = buffers.code;
    data_.bytes = buffers.data;
}

void SrecReader::Reset() {
    code_ = Image{.bytes = code_.bytes};
    data_ = Image{.bytes = data_.bytes};
    after_s_ = in_count_ = in_address_ = target_is_code_ = false;
    field_length_ = 0;
    record_address_ = data_length_ = record_sum_ = 0;
}

FirmwareLayout SrecReader::Run(CharSource& source) {
    Reset();
    Step step = Step::kGoOn;
    while (step == Step::kGoOn) step = ReadOne(source);
    return Outcome(step);
}

// The steps for one character, in their fixed order. In a well-formed file only one of the
// collecting states is active at a time; a record mark inside a record can start a second one,
// and both then go on collecting into the same field.
SrecReader::Step SrecReader::ReadOne(CharSource& source) {
    const int next = source.Next();
    if (next < 0) return Step::kUnexpectedEnd;
    const auto c = static_cast<std::uint8_t>(next);
    Step step = DataStep(c, source);
    if (step == Step::kGoOn) step = AddressStep(c);
    if (step == Step::kGoOn) step = CountStep(c);
    if (step == Step::kGoOn) step = MarkSteps(c);
    return step;
}

SrecReader::Step SrecReader::DataStep(std::uint8_t c, CharSource& source) {
    Image& image = Target();
    if (!image.collecting) return Step::kGoOn;
    if (!Collect(c)) return Step::kMalformed;
    if (field_length_ != kByteChars) return Step::kGoOn;
    const int value = FieldByte(0);
    if (Store(image, static_cast<std::uint8_t>(value)) != Step::kGoOn) return Step::kMalformed;
    record_sum_ += value;
    field_length_ = 0;
    if (image.offset != record_address_ - image.base + data_length_) return Step::kGoOn;
    image.collecting = false;
    record_sum_ = ~record_sum_ & 0xFF;
    return CompareChecksum(source);
}

// The checksum's two characters are taken straight from the source, outside the steps.
SrecReader::Step SrecReader::CompareChecksum(CharSource& source) {
    const int first = source.Next();
    if (first < 0) return Step::kUnexpectedEnd;
    const int second = source.Next();
    if (second < 0) return Step::kUnexpectedEnd;
    const int value = HexDigitValue(static_cast<std::uint8_t>(first)) * 16 +
                      HexDigitValue(static_cast<std::uint8_t>(second));
    return value == record_sum_ ? Step::kGoOn : Step::kChecksum;
}

SrecReader::Step SrecReader::Store(Image& image, std::uint8_t value) {
    if (image.offset < 0 || image.offset >= static_cast<std::int32_t>(image.bytes.size())) {
        return Step::kMalformed;
    }
    image.bytes[static_cast<std::size_t>(image.offset)] = value;
    ++image.offset;
    image.end = std::max(image.end, image.offset);
    return Step::kGoOn;
}

SrecReader::Step SrecReader::AddressStep(std::uint8_t c) {
    if (!in_address_) return Step::kGoOn;
    if (!Collect(c)) return Step::kMalformed;
    if (field_length_ != kAddressChars) return Step::kGoOn;
    // The first address byte (characters 1 and 2) takes no part: the flash has 16-bit addresses.
    const int middle = FieldByte(kMiddleByteChar);
    const int low = FieldByte(kLowByteChar);
    record_sum_ += middle + low;
    record_address_ = middle * 256 + low;
    target_is_code_ = field_[kMiddleByteChar] != data_flash_digit_;
    StartRecordData(Target());
    in_address_ = false;
    field_length_ = 0;
    return Step::kGoOn;
}

// The first record of a kind anchors its image at its page start, so that every byte is sent
// to the board within the page of its own address.
void SrecReader::StartRecordData(Image& image) {
    if (!image.base_set) {
        image.base_set = true;
        image.base = PageStart(record_address_, page_bytes_);
    }
    image.collecting = true;
    image.offset = record_address_ - image.base;
}

SrecReader::Step SrecReader::CountStep(std::uint8_t c) {
    if (!in_count_) return Step::kGoOn;
    if (!Collect(c)) return Step::kMalformed;
    if (field_length_ != kCountChars) return Step::kGoOn;
    const int count = FieldByte(0);
    // Without a data byte the record's data would never end and run on through the image.
    if (count <= kCountOverhead) return Step::kMalformed;
    record_sum_ = count;
    data_length_ = count - kCountOverhead;
    in_count_ = false;
    in_address_ = true;
    field_length_ = 0;
    return Step::kGoOn;
}

SrecReader::Step SrecReader::MarkSteps(std::uint8_t c) {
    if (after_s_ && (c == '7' || c == '8' || c == '9')) return Step::kFinished;
    if (after_s_ && c == '2') {
        in_count_ = true;
        field_length_ = 0;
    }
    after_s_ = c == 'S';
    return Step::kGoOn;
}

bool SrecReader::Collect(std::uint8_t c) {
    if (field_length_ >= static_cast<int>(field_.size())) return false;
    field_[static_cast<std::size_t>(field_length_)] = c;
    ++field_length_;
    return true;
}

int SrecReader::FieldByte(int first) const {
    return HexDigitValue(field_[static_cast<std::size_t>(first)]) * 16 +
           HexDigitValue(field_[static_cast<std::size_t>(first + 1)]);
}

FirmwareLayout SrecReader::Outcome(Step last) const {
    FirmwareLayout layout;
    switch (last) {
        case Step::kUnexpectedEnd:
            layout.error = FirmwareError::kUnexpectedEnd;
            break;
        case Step::kChecksum:
            layout.error = FirmwareError::kChecksum;
            break;
        case Step::kMalformed:
            layout.error = FirmwareError::kMalformed;
            break;
        default:
            break;
    }
    layout.code_base_set = code_.base_set;
    layout.code_base = code_.base;
    layout.data_flash_present = data_.base_set;
    layout.data_base = data_.base;
    layout.code_end = code_.end;
    layout.data_end = data_.end;
    return layout;
}

}  // namespace bw

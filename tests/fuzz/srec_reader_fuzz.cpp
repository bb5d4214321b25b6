// Fuzz target for the firmware reader: whatever the text, no byte is written outside the two
// images or the field buffer, and a file that passes the checks can be programmed page by page
// without reading past an image. Each buffer sits between guard zones that hold a canary value
// and, under AddressSanitizer, are poisoned, so that even a read of them is reported.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "firmware/char_source.h"
#include "firmware/firmware_check.h"
#include "firmware/flash_pages.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BW_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BW_FUZZ_ASAN 1
#endif
#ifdef BW_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#define BW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define BW_POISON(p, n) ((void)(p), (void)(n))
#define BW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kCanary = 0xA5;

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "firmware reader fuzz: %s\n", what);
    std::abort();
}

// A buffer of `size` bytes between two guard zones.
class GuardedBuffer {
  public:
    explicit GuardedBuffer(std::size_t size)
        : block_(kGuard + size + kGuard, kCanary), size_(size), dirty_(size) {}

    // Sets the buffer to `value` (only as far as the previous input wrote) and arms the guards.
    std::span<std::uint8_t> Fill(std::uint8_t value) {
        if (value != value_) dirty_ = size_;
        value_ = value;
        std::memset(block_.data() + kGuard, value, dirty_);
        dirty_ = 0;
        BW_POISON(block_.data(), kGuard);
        BW_POISON(block_.data() + kGuard + size_, kGuard);
        return {block_.data() + kGuard, size_};
    }

    void CheckGuards(const char* name) {
        BW_UNPOISON(block_.data(), block_.size());
        for (std::size_t i = 0; i < kGuard; ++i) {
            Require(block_[i] == kCanary, name);
            Require(block_[kGuard + size_ + i] == kCanary, name);
        }
    }

    // Every byte from `end` on still holds the fill value: nothing was stored past the end that
    // the reader reported.
    void CheckUntouchedFrom(std::int32_t end, const char* name) {
        Require(end >= 0 && static_cast<std::size_t>(end) <= size_, name);
        const std::size_t from = static_cast<std::size_t>(end);
        const std::uint8_t* rest = block_.data() + kGuard + from;
        Require(from == size_ ||
                    (rest[0] == value_ && std::memcmp(rest, rest + 1, size_ - from - 1) == 0),
                name);
        dirty_ = from;
    }

  private:
    std::vector<std::uint8_t> block_;
    std::size_t size_;
    std::uint8_t value_ = kCanary;
    std::size_t dirty_ = 0;
};

// A file that passes must give page ranges inside both images.
void CheckProgrammable(const bw::FirmwareLayout& layout) {
    Require(layout.code_base_set, "accepted without code flash");
    const std::int64_t code_pages = bw::ProgrammedPages(layout.code_base, bw::kCodePagesBelow);
    Require(code_pages * bw::kFlashPageSize <= bw::kCodeImageUsed, "code pages past the image");
    Require(layout.code_end <= code_pages * bw::kFlashPageSize, "code byte past the last page");
    if (!layout.data_flash_present) return;
    const std::int64_t data_pages = bw::ProgrammedPages(layout.data_base, bw::kDataPagesBelow);
    Require(data_pages * bw::kFlashPageSize <= bw::kDataImageUsed, "data pages past the image");
    Require(layout.data_end <= data_pages * bw::kFlashPageSize, "data byte past the last page");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static GuardedBuffer code(bw::kCodeImageUsed);
    static GuardedBuffer data(bw::kDataImageUsed);
    static GuardedBuffer field(bw::kFieldBufferSize);
    const bw::ImageBuffers buffers{code.Fill(0xFF), data.Fill(0xFF), field.Fill(0)};

    bw::MemoryCharSource source(std::string_view(reinterpret_cast<const char*>(bytes), size));
    const bw::FirmwareLayout layout = bw::ReadFirmware(source, buffers);

    code.CheckGuards("write outside the code image");
    data.CheckGuards("write outside the data image");
    field.CheckGuards("write outside the field buffer");
    code.CheckUntouchedFrom(layout.code_end, "code byte past the reported end");
    data.CheckUntouchedFrom(layout.data_end, "data byte past the reported end");
    field.CheckUntouchedFrom(bw::kFieldBufferSize, "field buffer");
    Require(source.Position() <= size, "read past the text");
    if (layout.error == bw::FirmwareError::kNone) CheckProgrammable(layout);
    return 0;
}

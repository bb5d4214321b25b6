// Cross-check against an independent S-record tool: for seeded random files with holes, and for
// the sample firmware, the images equal what srec_cat makes of the same file with 0xFF fill.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "firmware/char_source.h"
#include "firmware/firmware_check.h"
#include "firmware/flash_pages.h"
#include "srec_text.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// Exclusive end of the code range handed to srec_cat; from a base of 0x8000 it spans 0x8000 bytes.
constexpr std::int32_t kCodeFlashEnd = 0x10000;
// Exclusive end of the data range; from a base of 0x2400 it spans 0x800 bytes.
constexpr std::int32_t kDataFlashEnd = 0x2C00;

// Runs srec_cat's version query with all output discarded; an exit status of 0 means the shell
// found and ran the tool.
bool HaveSrecCat() {
    return std::system("srec_cat -VERSion >/dev/null 2>&1") == 0;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string rather than an error, which
    // SampleFirmware checks for.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SrecCatCrossCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here leaves dir_ empty, so TearDown deletes nothing.
        if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat is not installed";
        // A random number plus the test name keep concurrent runs and different tests from sharing
        // the fixed file names used below.
        dir_ = fs::path(::testing::TempDir()) /
               ("bw_srec_" + std::to_string(std::random_device{}()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // srec_cat's image of [base, end) of the file, holes filled with 0xFF.
    std::vector<std::uint8_t> SrecCatImage(const fs::path& file, std::int32_t base,
                                           std::int32_t end) {
        const fs::path out = dir_ / "image.bin";
        char range[64];
        // The same hex range both crops and fills, so srec_cat emits every address in it, with
        // holes as 0xFF; for base 0x8000 the text is 0x8000 0x10000.
        std::snprintf(range, sizeof range, "0x%X 0x%X", base, end);
        // Shifting by minus base puts address base at offset 0 of the binary output, matching
        // index 0 of the reader's image; paths are single-quoted for the shell.
        const std::string command = "srec_cat -disable-sequence-warnings '" + file.string() +
                                    "' -Motorola -crop " + range + " -fill 0xFF " + range +
                                    " -offset -" + std::to_string(base) + " -o '" + out.string() +
                                    "' -Binary";
        // EXPECT rather than ASSERT because the function returns a value; the full command is
        // printed on failure.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string bytes = ReadFile(out);
        return {bytes.begin(), bytes.end()};
    }

    // Reads `text` and compares both images with srec_cat's images of the same file.
    void ExpectSameImages(const std::string& text) {
        const fs::path file = dir_ / "Firmware.mot";
        // Writes the exact text the reader gets, so both tools see the same bytes.
        std::ofstream(file, std::ios::binary) << text;
        Images images;
        MemoryCharSource source(text);
        const FirmwareLayout layout = ReadFirmware(source, images.Buffers());
        ASSERT_EQ(layout.error, FirmwareError::kNone);
        ASSERT_TRUE(layout.code_base_set);
        // Cropping from the reader's own base lines srec_cat's offset 0 up with the image's index
        // 0.
        ExpectImage(images.code, SrecCatImage(file, layout.code_base, kCodeFlashEnd));
        if (layout.data_flash_present) {
            ExpectImage(images.data, SrecCatImage(file, layout.data_base, kDataFlashEnd));
        } else {
            // Without data flash, the data image must stay fully erased.
            EXPECT_EQ(images.data, std::vector<std::uint8_t>(images.data.size(), 0xFF));
        }
    }

    // The image starts with srec_cat's bytes; everything after them stays erased.
    static void ExpectImage(const std::vector<std::uint8_t>& image,
                            const std::vector<std::uint8_t>& reference) {
        // The reference covers only [base, end), which may be shorter than the buffer; every byte
        // past it is expected to be 0xFF.
        ASSERT_LE(reference.size(), image.size());
        std::vector<std::uint8_t> expected = reference;
        expected.resize(image.size(), 0xFF);
        // Compares the whole vectors but prints only the first differing index, instead of dumping
        // both images.
        EXPECT_TRUE(image == expected)
            << "first difference at index "
            << std::distance(image.begin(),
                             std::mismatch(image.begin(), image.end(), expected.begin()).first);
    }

    // Per-test scratch directory; it stays empty when the test was skipped.
    fs::path dir_;
};

// One S2 record: its start address and its bytes.
struct Chunk {
    std::int32_t address;
    std::vector<std::uint8_t> bytes;
};

// Records of 1 to 32 bytes from a random start within the first pages up to `end`, with holes.
std::vector<Chunk> RandomChunks(std::mt19937& rng, std::int32_t start, std::int32_t end) {
    // The first record lands 0 to 600 bytes past start; 15 percent of steps leave a hole of 1 to
    // 700 bytes instead of writing a record.
    std::uniform_int_distribution<int> first(0, 600), length(1, 32), hole(1, 700), byte(0, 255);
    std::bernoulli_distribution skip(0.15);
    std::vector<Chunk> chunks;
    for (std::int32_t a = start + first(rng); a < end;) {
        if (skip(rng)) {
            a += hole(rng);
            continue;
        }
        // Clamps the last record to end; at a = 0xFFF0 a draw of 32 gives 16 bytes, so no byte
        // passes kCodeFlashEnd.
        const int n = std::min(length(rng), end - a);
        Chunk chunk{a, {}};
        for (int i = 0; i < n; ++i) chunk.bytes.push_back(static_cast<std::uint8_t>(byte(rng)));
        chunks.push_back(chunk);
        a += n;
    }
    return chunks;
}

// A random valid file: header, the lowest record of each kind first, the others shuffled,
// random line ends, an S8 or S9 end record.
std::string RandomFirmware(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Chunk> code = RandomChunks(rng, 0x8000, kCodeFlashEnd);
    std::vector<Chunk> data = RandomChunks(rng, 0x2400, kDataFlashEnd);
    std::vector<Chunk> order;
    // The lowest record of each kind must precede the others, since the reader takes its base from
    // the first record of a kind and refuses bytes below it; the data record goes first or second
    // at random.
    if (!data.empty() && rng() % 2) order.push_back(data.front());
    order.push_back(code.front());
    // A size of 1 means the data record was not put first, so it follows the code record.
    if (!data.empty() && order.size() == 1) order.push_back(data.front());
    std::vector<Chunk> rest(code.begin() + 1, code.end());
    if (!data.empty()) rest.insert(rest.end(), data.begin() + 1, data.end());
    // All remaining records, of both kinds, come in random order.
    std::shuffle(rest.begin(), rest.end(), rng);
    order.insert(order.end(), rest.begin(), rest.end());

    const std::string eol = rng() % 2 ? "\r\n" : "\n";
    // Fixed S0 header record, followed by the line end chosen for the whole file.
    std::string text = "S00F000068656C6C6F202020202000003C" + eol;
    for (const Chunk& c : order)
        text += S2(static_cast<std::uint32_t>(c.address), HexText(c.bytes)) + eol;
    // Either end record stops the reader.
    text += (rng() % 2 ? std::string(kEndRecord) : std::string("S9030000FC")) + eol;
    return text;
}

TEST_F(SrecCatCrossCheck, RandomFilesWithHoles) {
    // Fixed seeds keep every failing file reproducible; the trace names the seed.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameImages(RandomFirmware(seed));
    }
}

TEST_F(SrecCatCrossCheck, SampleFirmware) {
    const std::string text = ReadFile(fs::path(BW_SOURCE_DIR) / "examples" / "Firmware.mot");
    ASSERT_FALSE(text.empty());
    Images images;
    MemoryCharSource source(text);
    const FirmwareLayout layout = ReadFirmware(source, images.Buffers());
    EXPECT_EQ(layout.error, FirmwareError::kNone);
    EXPECT_EQ(layout.code_base, 0x8000);
    // code_end and data_end equal the sizes from each base up to kCodeFlashEnd and kDataFlashEnd:
    // 0x10000 minus 0x8000 and 0x2C00 minus 0x2400.
    EXPECT_EQ(layout.code_end, 0x8000);
    EXPECT_TRUE(layout.data_flash_present);
    EXPECT_EQ(layout.data_base, 0x2400);
    EXPECT_EQ(layout.data_end, 0x800);
    ExpectSameImages(text);
}

}  // namespace
}  // namespace bw::test

// The reader's outcome and the file's verdict for hand-made firmware files, one case a line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "firmware/firmware_check.h"
#include "firmware/firmware_error.h"
#include "firmware/srec_reader.h"
#include "srec_text.h"

namespace bw::test {
namespace {

// kAsIs hands the text over unchanged; kTextMode reads it through TextModeSource, which drops
// carriage returns and stops at the first 0x1A byte.
enum class Feed { kAsIs, kTextMode };
// Which of the two images a Fill writes into.
enum class Which { kCode, kData };

// Bytes a record put into an image, as hex text from `index` on.
struct Fill {
    Which image;
    // Offset into the image, counted from its base rather than from address 0; a byte at 0x8010
    // with base 0x8000 has index 16.
    int index;
    // Two upper-case hex digits per byte, written to consecutive indexes.
    std::string hex;
};

// What the reader left behind: the bases (nullopt: not taken) and every byte that is not 0xFF.
struct Loaded {
    // A base that is not taken must read 0 in the layout, since the test compares it with
    // value_or(0).
    std::optional<std::int32_t> code_base;
    std::optional<std::int32_t> data_base;
    // Any image byte that no fill names must still be 0xFF.
    std::vector<Fill> fills;
};

struct Case {
    const char* name;
    std::string text;
    FirmwareError read;   // the reader's own outcome
    const char* message;  // the file's verdict as the operator reads it; "" loads
    // nullopt checks only the outcome and the verdict; bases and images are not compared, as in
    // the checksum cases.
    std::optional<Loaded> loaded;
    // Most cases feed the text unchanged.
    Feed feed = Feed::kAsIs;
};

// Short aliases keep each case on one line of the table.
constexpr FirmwareError kOk = FirmwareError::kNone;
constexpr FirmwareError kEof = FirmwareError::kUnexpectedEnd;
constexpr FirmwareError kSum = FirmwareError::kChecksum;
constexpr FirmwareError kBad = FirmwareError::kMalformed;
constexpr const char* kLoads = "";
// Operator texts that FirmwareErrorMessage must return for each kind of refusal.
constexpr const char* kEofText = "Unerwartetes Dateiende!";
constexpr const char* kSumText = "Checksummen-Fehler!";
constexpr const char* kBadText = "Fehlerhafte Firmware-Datei!";

// The end record followed by a newline, appended after the records of most cases.
const std::string kEnd = std::string(kEndRecord) + "\n";
// One code byte AB at 0x8000 and one data byte AB at 0x2400.
const std::string kCodeAB = "S205008000ABCF";
const std::string kDataAB = "S205002400AB2B";
// Outcome of a file whose only loaded record is kCodeAB: code base 0x8000, no data base, and AB at
// code index 0.
const Loaded kCodeABLoaded{0x8000, std::nullopt, {{Which::kCode, 0, "AB"}}};

// Puts eol after every record, the last one included, so two records give two full lines.
std::string Lines(std::initializer_list<std::string> records, const std::string& eol = "\n") {
    std::string text;
    for (const auto& r : records) text += r + eol;
    return text;
}

// Two records mark a new record inside a record; the three collecting states then share one
// field that never completes and would run past the field buffer.
const std::string kNestedMarks =
    "S225008000"
    "S2"
    "5"
    "S2" +
    std::string(60, '0') + kEnd;

// The reader's outcome and the verdict can differ: NoCodeRecord reads as kNone, but the verdict
// refuses it because CheckFirmwareLayout judges the whole layout afterwards. Bases are aligned
// down to a 0x100 page; in Address001FFFGoesToCode the record at 0x1FFF yields base 0x1F00 and its
// byte lands at index 0xFF. Lower-case digits read as zero: in LowerCaseDigitsReadAsZero, ab
// counts as 00, so the sum 5 + 0x80 + 0 + 0 = 0x85 needs checksum 7A.
const std::vector<Case> kCases = {
    // The file ends early.
    {"EmptyFile", "", kEof, kEofText, Loaded{}},
    {"NoEndRecord", Lines({kCodeAB}), kEof, kEofText, kCodeABLoaded},
    {"CtrlZAsTextModeDeliversIt", Lines({kCodeAB}), kEof, kEofText, kCodeABLoaded},
    {"CtrlZBeforeEndRecord", Lines({kCodeAB}) + "\x1A" + kEnd, kEof, kEofText, kCodeABLoaded,
     Feed::kTextMode},
    {"EndAtFirstCodeChecksumChar", "S205008000AB", kEof, kEofText, kCodeABLoaded},
    {"EndAtSecondCodeChecksumChar", "S205008000ABC", kEof, kEofText, kCodeABLoaded},
    {"EndAtFirstDataChecksumChar", Lines({kCodeAB}) + "S205002400AB", kEof, kEofText,
     Loaded{0x8000, 0x2400, {{Which::kCode, 0, "AB"}, {Which::kData, 0, "AB"}}}},
    {"EndAtSecondDataChecksumChar", Lines({kCodeAB}) + "S205002400AB2", kEof, kEofText,
     Loaded{0x8000, 0x2400, {{Which::kCode, 0, "AB"}, {Which::kData, 0, "AB"}}}},
    {"EndInsideData", "S206008000AB", kEof, kEofText, kCodeABLoaded},
    {"EndInsideAddress", "S2050080", kEof, kEofText, Loaded{}},

    // The end record ends the reading; nothing after it is looked at.
    {"GarbageAfterS8", Lines({kCodeAB}) + kEnd + "S2zz\xFF\x01garbage S2FF", kOk, kLoads,
     kCodeABLoaded},
    {"EndRecordS7", Lines({kCodeAB, "S70500000000FA", "S205008000ABCE"}), kOk, kLoads,
     kCodeABLoaded},
    {"EndRecordS9", Lines({kCodeAB, "S9030000FC", "S205008000ABCE"}), kOk, kLoads, kCodeABLoaded},
    {"RepeatedMarkBeforeEnd", Lines({kCodeAB, "SS8"}), kOk, kLoads, kCodeABLoaded},
    {"EndMarkInsideRecordData", "S206008000S8", kOk, kLoads,
     Loaded{0x8000, std::nullopt, {{Which::kCode, 0, "08"}}}},

    // Record kinds and image choice.
    {"OnlyType1And3Records",
     Lines({"S1130000000102030405060708090A0B0C0D0E0F64", "S30900008000AABBCCDDF4", "S9030000FC"}),
     kOk, kBadText, Loaded{}},
    {"DataRecordFromTheExample", Lines({kDataAB, kCodeAB}) + kEnd, kOk, kLoads,
     Loaded{0x8000, 0x2400, {{Which::kData, 0, "AB"}, {Which::kCode, 0, "AB"}}}},
    {"FirstAddressByteLeftOutOfChecksum", Lines({"S205012400AB2A", kCodeAB}) + kEnd, kSum, kSumText,
     std::nullopt},
    {"Address003000GoesToCode", Lines({S2(0x003000, "11")}) + kEnd, kOk, kBadText,
     Loaded{0x3000, std::nullopt, {{Which::kCode, 0, "11"}}}},
    {"Address001FFFGoesToCode", Lines({S2(0x001FFF, "11")}) + kEnd, kOk, kBadText,
     Loaded{0x1F00, std::nullopt, {{Which::kCode, 0xFF, "11"}}}},
    {"Address002000GoesToData", Lines({kCodeAB, S2(0x002000, "22")}) + kEnd, kOk, kBadText,
     Loaded{0x8000, 0x2000, {{Which::kCode, 0, "AB"}, {Which::kData, 0, "22"}}}},
    {"Address002FFFGoesToData", Lines({kCodeAB, S2(0x002FFF, "22")}) + kEnd, kOk, kBadText,
     Loaded{0x8000, 0x2F00, {{Which::kCode, 0, "AB"}, {Which::kData, 0xFF, "22"}}}},
    {"CodeLayoutWithGap",
     Lines({S2(0x008000, HexRun(0x00, 16)), S2(0x008010, HexRun(0x10, 16)),
            S2(0x008100, HexRun(0x40, 16))}) +
         kEnd,
     kOk, kLoads,
     Loaded{0x8000,
            std::nullopt,
            {{Which::kCode, 0, HexRun(0x00, 32)}, {Which::kCode, 256, HexRun(0x40, 16)}}}},
    {"LaterRecordOverwrites", Lines({S2(0x8000, "1122"), S2(0x8001, "33")}) + kEnd, kOk, kLoads,
     Loaded{0x8000, std::nullopt, {{Which::kCode, 0, "1133"}}}},

    // Letters and line ends.
    {"LowerCaseMarkIsText", Lines({"s205008000ABCF", S2(0x008010, "CD")}) + kEnd, kOk, kLoads,
     Loaded{0x8000, std::nullopt, {{Which::kCode, 16, "CD"}}}},
    {"LowerCaseDigitsReadAsZero", Lines({"S205008000ab7A"}) + kEnd, kOk, kLoads,
     Loaded{0x8000, std::nullopt, {{Which::kCode, 0, "00"}}}},
    {"LowerCaseChecksum", Lines({"S205008000ABcf"}) + kEnd, kSum, kSumText, std::nullopt},
    {"CrLfLineEnds", Lines({kDataAB, kCodeAB, std::string(kEndRecord)}, "\r\n"), kOk, kLoads,
     Loaded{0x8000, 0x2400, {{Which::kData, 0, "AB"}, {Which::kCode, 0, "AB"}}}},
    {"CrLfLineEndsInTextMode", Lines({kDataAB, kCodeAB, std::string(kEndRecord)}, "\r\n"), kOk,
     kLoads, Loaded{0x8000, 0x2400, {{Which::kData, 0, "AB"}, {Which::kCode, 0, "AB"}}},
     Feed::kTextMode},
    {"LfLineEnds", Lines({kDataAB, kCodeAB, std::string(kEndRecord)}), kOk, kLoads,
     Loaded{0x8000, 0x2400, {{Which::kData, 0, "AB"}, {Which::kCode, 0, "AB"}}}},
    {"NoLineEnds", kDataAB + " " + kCodeAB + "\t" + std::string(kEndRecord), kOk, kLoads,
     Loaded{0x8000, 0x2400, {{Which::kData, 0, "AB"}, {Which::kCode, 0, "AB"}}}},

    // Checksums.
    {"CodeChecksumWrong", Lines({"S205008000ABCE"}) + kEnd, kSum, kSumText, std::nullopt},
    {"DataChecksumWrong", Lines({kCodeAB, "S205002400AB2C"}) + kEnd, kSum, kSumText, std::nullopt},

    // Bases off a page start are aligned down, so that each byte keeps its own address.
    {"CodeBaseAlignedToPage", Lines({S2(0x008010, HexRun(0, 16))}) + kEnd, kOk, kLoads,
     Loaded{0x8000, std::nullopt, {{Which::kCode, 16, HexRun(0, 16)}}}},
    {"DataBaseAlignedToPage", Lines({kCodeAB, S2(0x0024F0, "55")}) + kEnd, kOk, kLoads,
     Loaded{0x8000, 0x2400, {{Which::kCode, 0, "AB"}, {Which::kData, 0xF0, "55"}}}},
    {"LowerRecordInFirstPage", Lines({S2(0x8010, "11"), S2(0x8000, "22")}) + kEnd, kOk, kLoads,
     Loaded{0x8000, std::nullopt, {{Which::kCode, 0, "22"}, {Which::kCode, 16, "11"}}}},

    // Bytes outside what the run programs refuse the file.
    {"CodeByteBeforeBase", Lines({S2(0x8100, "11"), S2(0x80FF, "22")}) + kEnd, kBad, kBadText,
     Loaded{0x8100, std::nullopt, {{Which::kCode, 0, "11"}}}},
    {"DataByteBeforeBase", Lines({kCodeAB, S2(0x2500, "11"), S2(0x24FF, "22")}) + kEnd, kBad,
     kBadText, std::nullopt},
    {"LastCodeAddress", Lines({kCodeAB, S2(0xFFF0, HexRun(0, 16))}) + kEnd, kOk, kLoads,
     Loaded{
         0x8000, std::nullopt, {{Which::kCode, 0, "AB"}, {Which::kCode, 0x7FF0, HexRun(0, 16)}}}},
    {"CodeBytePastLastPage", Lines({kCodeAB, S2(0xFFF0, HexRun(0, 17))}) + kEnd, kOk, kBadText,
     Loaded{
         0x8000, std::nullopt, {{Which::kCode, 0, "AB"}, {Which::kCode, 0x7FF0, HexRun(0, 17)}}}},
    {"LastDataAddress", Lines({kCodeAB, kDataAB, S2(0x2BFF, "11")}) + kEnd, kOk, kLoads,
     Loaded{0x8000,
            0x2400,
            {{Which::kCode, 0, "AB"}, {Which::kData, 0, "AB"}, {Which::kData, 0x7FF, "11"}}}},
    {"DataBytePastLastPage", Lines({kCodeAB, kDataAB, S2(0x2BFF, "1122")}) + kEnd, kOk, kBadText,
     Loaded{0x8000,
            0x2400,
            {{Which::kCode, 0, "AB"}, {Which::kData, 0, "AB"}, {Which::kData, 0x7FF, "1122"}}}},
    {"LastCodeImageByte", Lines({S2(0x3000, "11"), S2(0xB0E7, "22")}) + kEnd, kOk, kBadText,
     Loaded{0x3000, std::nullopt, {{Which::kCode, 0, "11"}, {Which::kCode, 32999, "22"}}}},
    {"CodeByteOutsideImage", Lines({S2(0x3000, "11"), S2(0xB0E7, "2233")}) + kEnd, kBad, kBadText,
     Loaded{0x3000, std::nullopt, {{Which::kCode, 0, "11"}, {Which::kCode, 32999, "22"}}}},
    {"DataByteOutsideImage", Lines({kCodeAB, S2(0x2000, "11"), S2(0x2834, "22")}) + kEnd, kBad,
     kBadText, Loaded{0x8000, 0x2000, {{Which::kCode, 0, "AB"}, {Which::kData, 0, "11"}}}},

    // Page ranges longer than their image.
    {"CodeFrom7F00", Lines({S2(0x7F00, "11")}) + kEnd, kOk, kBadText,
     Loaded{0x7F00, std::nullopt, {{Which::kCode, 0, "11"}}}},
    {"CodeFrom7FFF", Lines({S2(0x7FFF, "11")}) + kEnd, kOk, kBadText,
     Loaded{0x7F00, std::nullopt, {{Which::kCode, 0xFF, "11"}}}},
    {"CodeFromC000", Lines({S2(0xC000, "11")}) + kEnd, kOk, kLoads,
     Loaded{0xC000, std::nullopt, {{Which::kCode, 0, "11"}}}},
    {"DataFrom2300", Lines({kCodeAB, S2(0x2300, "11")}) + kEnd, kOk, kBadText,
     Loaded{0x8000, 0x2300, {{Which::kCode, 0, "AB"}, {Which::kData, 0, "11"}}}},
    {"DataFrom23FF", Lines({kCodeAB, S2(0x23FF, "11")}) + kEnd, kOk, kBadText,
     Loaded{0x8000, 0x2300, {{Which::kCode, 0, "AB"}, {Which::kData, 0xFF, "11"}}}},

    // Records and files the run could not program.
    {"CountZero", Lines({"S200008000FF", kCodeAB}) + kEnd, kBad, kBadText, Loaded{}},
    {"CountFourNoData", Lines({"S2040080007B", kCodeAB}) + kEnd, kBad, kBadText, Loaded{}},
    {"CountFourAfterCode", Lines({kCodeAB, "S2040080007B"}) + kEnd, kBad, kBadText, kCodeABLoaded},
    {"NoCodeRecord", Lines({kDataAB}) + kEnd, kOk, kBadText,
     Loaded{std::nullopt, 0x2400, {{Which::kData, 0, "AB"}}}},
    {"OnlyEndRecord", kEnd, kOk, kBadText, Loaded{}},
    {"NestedRecordMarks", kNestedMarks, kBad, kBadText, std::nullopt},
};

class SrecReaderCases : public ::testing::TestWithParam<Case> {
  protected:
    // Both sources are built so that the chosen one outlives Run; the layout is returned, while
    // the loaded bytes stay in images_ for the test body.
    FirmwareLayout Read(const Case& c) {
        MemoryCharSource plain(c.text);
        TextModeSource text_mode(c.text);
        CharSource& source =
            c.feed == Feed::kTextMode ? static_cast<CharSource&>(text_mode) : plain;
        return SrecReader(images_.Buffers()).Run(source);
    }
    // Each parameter gets a fresh fixture, so the images start erased for every case.
    Images images_;
};

// Starts from an all-0xFF image and writes the fills of one image; {kCode, 16, "CD"} sets byte 16
// to 0xCD. at() turns a fill past the image end into a thrown exception that fails the case.
std::vector<std::uint8_t> Expected(std::size_t size, const std::vector<Fill>& fills, Which which) {
    std::vector<std::uint8_t> bytes(size, 0xFF);
    for (const Fill& f : fills) {
        if (f.image != which) continue;
        for (std::size_t i = 0; i < f.hex.size() / 2; ++i) {
            bytes.at(f.index + i) =
                static_cast<std::uint8_t>(std::stoi(f.hex.substr(2 * i, 2), nullptr, 16));
        }
    }
    return bytes;
}

TEST_P(SrecReaderCases, ReaderOutcomeAndVerdict) {
    const Case& c = GetParam();
    const FirmwareLayout layout = Read(c);
    EXPECT_EQ(layout.error, c.read);
    // The verdict is computed afterwards from the layout and the filled buffers, so a read of
    // kNone can still end in a refusal message.
    EXPECT_EQ(FirmwareErrorMessage(CheckFirmwareLayout(layout, images_.Buffers())),
              std::string(c.message));
    if (!c.loaded) return;
    const Loaded& want = *c.loaded;
    EXPECT_EQ(layout.code_base_set, want.code_base.has_value());
    EXPECT_EQ(layout.code_base, want.code_base.value_or(0));
    EXPECT_EQ(layout.data_flash_present, want.data_base.has_value());
    EXPECT_EQ(layout.data_base, want.data_base.value_or(0));
    EXPECT_EQ(images_.code, Expected(images_.code.size(), want.fills, Which::kCode));
    EXPECT_EQ(images_.data, Expected(images_.data.size(), want.fills, Which::kData));
}

// Names each instance after its case, so a failure reads as
// Files/SrecReaderCases.ReaderOutcomeAndVerdict/EmptyFile.
INSTANTIATE_TEST_SUITE_P(Files, SrecReaderCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SrecReaderStop, ReadsNothingAfterTheEndMark) {
    const std::string text = Lines({kCodeAB}) + kEnd + "S2 more text";
    MemoryCharSource source(text);
    Images images;
    SrecReader(images.Buffers()).Run(source);
    // kCodeAB contains no S8, so the first one found is the end mark; a position just past it
    // shows the reader took no further character.
    EXPECT_EQ(source.Position(), text.find("S8") + 2);
}

// One reader runs two files in turn; the second layout must carry nothing over from the first.
TEST(SrecReaderStop, ReadingTwiceStartsAfresh) {
    Images images;
    SrecReader reader(images.Buffers());
    // The first file sets a data base and a code base of 0x9000, both of which the second run must
    // drop.
    const std::string first = Lines({kDataAB, S2(0x9000, "11")}) + kEnd;
    MemoryCharSource a(first);
    reader.Run(a);
    const std::string second = Lines({kCodeAB}) + kEnd;
    MemoryCharSource b(second);
    const FirmwareLayout layout = reader.Run(b);
    EXPECT_EQ(layout.code_base, 0x8000);
    EXPECT_FALSE(layout.data_flash_present);
}

// A data-only file that the reader alone finishes with kNone, as in NoCodeRecord, comes back from
// ReadFirmware as kMalformed, so ReadFirmware reports the verdict.
TEST(ReadFirmware, VerdictIsTheLayoutError) {
    Images images;
    const std::string text = Lines({kDataAB}) + kEnd;
    MemoryCharSource source(text);
    EXPECT_EQ(ReadFirmware(source, images.Buffers()).error, FirmwareError::kMalformed);
}

}  // namespace
}  // namespace bw::test

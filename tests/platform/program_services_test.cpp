// The program's sounds, its text files and the end of the process, over the installed
// (fake) platform.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/file_reading.h"
#include "platform/process_end.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

// Members are built in declaration order, so the fake platform comes before the observer and the
// loop, and is destroyed after them.
class ProgramServicesTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
};

// ---- Sound ----

TEST_F(ProgramServicesTest, AWaveImagePlaysWholeFromMemory) {
    // A RIFF image with its 4-byte little-endian length field at bytes 4 to 7. 1994 splits into
    // 0xCA and 0x07, and 1994 plus the 8 header bytes is the whole 2002-byte buffer.
    std::vector<std::uint8_t> wave(2002, 0x80);
    std::memcpy(wave.data(), "RIFF", 4);
    wave[4] = 1994 & 0xFF;
    wave[5] = 1994 >> 8;
    wave[6] = wave[7] = 0;
    // PlayWave gets only a pointer, so the test expects the length to come from the header: all
    // 2002 bytes are played and logged as "tone 2002".
    EXPECT_TRUE(PlayWave(wave.data()));
    ASSERT_EQ(platform.sound.played.size(), 1u);
    EXPECT_EQ(platform.sound.played[0], wave);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"tone 2002"}));
}

TEST_F(ProgramServicesTest, WhatIsNoWaveImageIsNotPlayed) {
    // The bytes begin with "RRRR" instead of "RIFF".
    const std::vector<std::uint8_t> other(64, 0x52);
    EXPECT_FALSE(PlayWave(other.data()));
    // A null pointer is refused too, and neither call plays or logs anything.
    EXPECT_FALSE(PlayWave(nullptr));
    EXPECT_TRUE(platform.sound.played.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ProgramServicesTest, TheBellRings) {
    RingBell();
    EXPECT_EQ(platform.sound.beeps, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"beep"}));
}

// ---- Text files ----

std::string ReadText(const std::string& path) {
    auto file = OpenTextFile(path);
    if (!file) return "<none>";
    std::string out;
    // GetChar returns an int so that -1 marks the end; the bytes 0xE4 and 0xFF must come back as
    // values other than -1.
    for (int c; (c = file->GetChar()) != -1;) out += static_cast<char>(c);
    EXPECT_EQ(file->GetChar(), -1);  // the end stays the end
    return out;
}

struct TextCase {
    std::string bytes;
    std::string seen;
};

// Prints each unprintable byte as \x followed by its decimal value, so a carriage return shows as
// \x13.
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    for (unsigned char ch : c.bytes)
        os << (ch >= 0x20 && ch < 0x7F ? std::string(1, static_cast<char>(ch))
                                       : "\\x" + std::to_string(ch));
    return os;
}

class TextMode : public ProgramServicesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextMode, CarriageReturnsDroppedAndControlZEnds) {
    platform.files.files["C:\\Flash\\Firmware.mot"] = GetParam().bytes;
    EXPECT_EQ(ReadText("C:\\Flash\\Firmware.mot"), GetParam().seen);
    // Bytes read once, then taken in text mode, read the same.
    const std::vector<std::uint8_t> bytes(GetParam().bytes.begin(), GetParam().bytes.end());
    // The same bytes taken from memory in text mode must read exactly as the file does.
    const auto text = TextModeOf(bytes);
    std::string seen;
    for (int c; (c = text->GetChar()) != -1;) seen += static_cast<char>(c);
    EXPECT_EQ(seen, GetParam().seen);
}

// CRLF becomes LF, a lone CR is dropped, 0x1A ends the text and hides what follows, and NUL and
// high bytes pass through. The NUL case gives an explicit length so that the string is not cut at
// the NUL.
INSTANTIATE_TEST_SUITE_P(Bytes, TextMode,
                         ::testing::Values(TextCase{"S0\r\nS9\r\n", "S0\nS9\n"},
                                           TextCase{"a\rb", "ab"},
                                           TextCase{std::string("S2\x1AS9", 5), "S2"},
                                           TextCase{std::string("\x1A", 1), ""},
                                           TextCase{std::string("a\0b", 3), std::string("a\0b", 3)},
                                           TextCase{"\xE4\xFF", "\xE4\xFF"}));

TEST_F(ProgramServicesTest, AMissingFileCannotBeOpened) {
    // Starts at kNone so the test can see that a failed open sets it to kCannotOpen.
    FileRefusal refusal = FileRefusal::kNone;
    EXPECT_EQ(OpenForReading("C:\\Flash\\Firmware.mot", &refusal), nullptr);
    EXPECT_EQ(refusal, FileRefusal::kCannotOpen);
    EXPECT_EQ(ReadText("C:\\Flash\\Firmware.mot"), "<none>");
    EXPECT_EQ(PathSeparator(), '\\');
}

TEST_F(ProgramServicesTest, ReadAllTakesEveryByteAsStored) {
    // Six bytes: CR, 0x1A and 0xFF included, all of which text mode would change or stop at.
    platform.files.files["C:\\Flash\\Firmware.mot"] = std::string("S0\r\n\x1A\xFF", 6);
    const auto source = OpenForReading("C:\\Flash\\Firmware.mot");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(ReadAll(*source), (std::vector<std::uint8_t>{'S', '0', '\r', '\n', 0x1A, 0xFF}));
}

// ---- The end ----

TEST_F(ProgramServicesTest, EndProcessThrowsTheHalt) {
    // EndProcess must leave by throwing ProcessHalt with the exit code; returning normally fails
    // the test.
    try {
        EndProcess(0);
        FAIL() << "EndProcess returned";
    } catch (const ProcessHalt& h) {
        EXPECT_EQ(h.code, 0);
    }
    // After the throw the loop reports a process exit, and the observer has logged it once.
    EXPECT_EQ(app.Halted(), HaltReason::ProcessExit);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"exit 0"}));
}

}  // namespace
}  // namespace bw

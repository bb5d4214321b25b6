// The board's boot mode, byte by byte: answers, ID check, status and flash semantics.

#include <gtest/gtest.h>

#include <algorithm>

#include "booted_board.h"
#include "platform/serial_device.h"
#include "sim/model/sim_board.h"

namespace bw::sim {
namespace {

// Sends bytes to the board; returns everything it answers.
Bytes Feed(Board& b, const Bytes& in) {
    // Each byte arrives at time 0 and the answers are joined, so a multi-byte command's reply
    // shows up after its last byte.
    Bytes out;
    for (std::uint8_t v : in) {
        Bytes r = b.Receive(v, 0);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Five fixed header bytes, then the seven-byte ID code made of one repeated byte: 12 bytes in all.
Bytes IdFrame(std::uint8_t code_byte) {
    Bytes f = {0xF5, 0xDF, 0xFF, 0x00, 0x07};
    f.insert(f.end(), 7, code_byte);
    return f;
}

// Command byte, then address bits 8 to 15 and 16 to 23, then 256 data bytes; for example 0x8100
// gives 0x81, 0x00, and the low eight bits are never sent.
Bytes PageFrame(std::uint32_t address, std::uint8_t fill) {
    Bytes f = {0x41, static_cast<std::uint8_t>(address >> 8),
               static_cast<std::uint8_t>(address >> 16)};
    f.insert(f.end(), 256, fill);
    return f;
}

const Bytes kReadStatus = {0x70};
// The second byte confirms the erase; any other byte, as 0x50 below, leaves an erase error
// instead.
const Bytes kErase = {0xA7, 0xD0};

TEST(BoardBaud, AnswersEachBaudCommandWithItsReply) {
    Board healthy = Booted();
    EXPECT_EQ(Feed(healthy, {0xB0, 0xB0}), (Bytes{0xB0, 0xB0}));
    BoardConfig mute;
    // An empty reply makes the board silent to the baud command.
    mute.baud_reply = {};
    Board silent = Booted(mute);
    EXPECT_TRUE(Feed(silent, {0xB0}).empty());
    BoardConfig wrong;
    wrong.baud_reply = {0x3F, 0xB0};
    Board garbled = Booted(wrong);
    EXPECT_EQ(Feed(garbled, {0xB0}), (Bytes{0x3F, 0xB0}));
}

TEST(BoardSync, SendsItsNoiseOnlyAtTheFirstSyncByteAfterAReset) {
    BoardConfig c;
    c.noise_during_sync = {0xFF, 0x7E};
    Board b = Booted(c);
    EXPECT_EQ(Feed(b, {0x00}), (Bytes{0xFF, 0x7E}));
    // Further sync bytes bring no more noise until the reset pulse below.
    EXPECT_TRUE(Feed(b, Bytes(15, 0x00)).empty());
    b.DriveLines(true, true, 0);
    b.DriveLines(false, true, 0);
    EXPECT_EQ(Feed(b, {0x00}), (Bytes{0xFF, 0x7E}));
}

TEST(BoardStatus, StartsReadyWithNoIdCheck) {
    Board b = Booted();
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, 0x00}));
}

struct IdCase {
    BoardId id;
    std::uint8_t tried;
    std::uint8_t second_status;
};

class BoardIdCheck : public ::testing::TestWithParam<IdCase> {};

TEST_P(BoardIdCheck, SetsBitsThreeAndTwoOfTheSecondStatusByte) {
    BoardConfig c;
    c.id = GetParam().id;
    Board b = Booted(c);
    Bytes frame = IdFrame(GetParam().tried);
    EXPECT_TRUE(Feed(b, frame).empty());
    // The first status byte stays 0x80 whatever the ID outcome; only the second one changes.
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, GetParam().second_status}));
}

// A matching code gives 0x0C (bits 3 and 2), a wrong one 0x04 (bit 2 only): First matches 0xFF,
// Second matches 0x00, Neither matches none.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardIdCheck,
    ::testing::Values(IdCase{BoardId::First, 0xFF, 0x0C}, IdCase{BoardId::First, 0x00, 0x04},
                      IdCase{BoardId::Second, 0xFF, 0x04}, IdCase{BoardId::Second, 0x00, 0x0C},
                      IdCase{BoardId::Neither, 0xFF, 0x04}, IdCase{BoardId::Neither, 0x00, 0x04}));

TEST(BoardIdCheck, IdCodeBytesAreNotTakenForCommands) {
    Board b = Booted();
    // 0x70 and 0xB0 inside the code are code bytes: no answer comes until the frame is done.
    Bytes frame = {0xF5, 0xDF, 0xFF, 0x00, 0x07, 0x70, 0xB0, 0x70, 0xB0, 0x70, 0xB0, 0x70};
    EXPECT_TRUE(Feed(b, frame).empty());
    // Bit 2 without bit 3: the default board's ID is not this code.
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, 0x04}));
}

TEST(BoardFlash, StartsWithOldFirmwareOfZeros) {
    Board b = Booted();
    EXPECT_TRUE(std::all_of(b.Flash().begin(), b.Flash().end(), [](auto v) { return v == 0; }));
    EXPECT_FALSE(b.Erased());
}

TEST(BoardFlash, EraseSetsTheWholeFlashToOnes) {
    Board b = Booted();
    Feed(b, kErase);
    EXPECT_TRUE(b.Erased());
    EXPECT_TRUE(std::all_of(b.Flash().begin(), b.Flash().end(), [](auto v) { return v == 0xFF; }));
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, 0x00}));
}

TEST(BoardFlash, EraseWithoutConfirmationIsAnEraseError) {
    Board b = Booted();
    Feed(b, {0xA7, 0x50});
    EXPECT_FALSE(b.Erased());
    // The first status byte keeps its ready bit and adds the erase-error bit.
    EXPECT_EQ(Feed(b, kReadStatus)[0], 0x80 | kStatusEraseError);
}

TEST(BoardFlash, ProgramsAnErasedPage) {
    Board b = Booted();
    Feed(b, kErase);
    Feed(b, PageFrame(0x8100, 0x5A));
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, 0x00}));
    EXPECT_EQ(b.Flash()[0x8100], 0x5A);
    EXPECT_EQ(b.Flash()[0x81FF], 0x5A);
    // Bytes just outside the 256-byte page stay erased.
    EXPECT_EQ(b.Flash()[0x80FF], 0xFF);
    EXPECT_EQ(b.Flash()[0x8200], 0xFF);
    EXPECT_EQ(b.Pages(), (std::vector<std::uint32_t>{0x8100}));
}

TEST(BoardFlash, ProgrammingANonErasedPageSetsTheProgramErrorAndOnlyClearsBits) {
    Board b = Booted();
    Feed(b, kErase);
    Feed(b, PageFrame(0x2400, 0xF0));
    Feed(b, PageFrame(0x2400, 0x3C));
    EXPECT_EQ(Feed(b, kReadStatus)[0], 0x80 | kStatusProgramError);
    // Programming ANDs the data into each cell: 0xF0 & 0x3C = 0x30.
    EXPECT_EQ(b.Flash()[0x2400], 0x30);  // bits can only be cleared
    // Clear status clears the error bits again.
    Feed(b, {0x50});
    EXPECT_EQ(Feed(b, kReadStatus)[0], 0x80);
}

TEST(BoardFlash, ProgrammingWithoutEraseFailsOnTheOldFirmware) {
    Board b = Booted();
    Feed(b, PageFrame(0x8000, 0xFF));
    EXPECT_EQ(Feed(b, kReadStatus)[0], 0x80 | kStatusProgramError);
    // 0x00 & 0xFF stays 0x00, so writing ones cannot undo the old zeros.
    EXPECT_EQ(b.Flash()[0x8000], 0x00);
}

TEST(BoardFlash, PageBeyondTheFlashIsAProgramError) {
    Board b = Booted();
    Feed(b, kErase);
    // 0x10000 is sent as 0x00, 0x01; the page is refused yet still recorded in Pages().
    Feed(b, PageFrame(0x10000, 0x00));
    EXPECT_EQ(Feed(b, kReadStatus)[0], 0x80 | kStatusProgramError);
    EXPECT_EQ(b.Pages(), (std::vector<std::uint32_t>{0x10000}));
}

TEST(BoardStatusReplies, ReplaceTheKthReadStatusAnswer) {
    BoardConfig c;
    // Keys count read-status commands from 1: the 2nd answer becomes 0x30, the 3rd is silent, all
    // others stay normal.
    c.status_replies[2] = {0x30};
    c.status_replies[3] = {};
    Board b = Booted(c);
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, 0x00}));
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x30}));
    EXPECT_TRUE(Feed(b, kReadStatus).empty());
    EXPECT_EQ(Feed(b, kReadStatus), (Bytes{0x80, 0x00}));
    // Silent answers count too: four commands, four counted.
    EXPECT_EQ(b.ReadStatusCount(), 4);
}

struct EchoCase {
    EchoMode dsr, cts;
    bool dtr, rts;
    std::uint32_t echo;
};

class BoardEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(BoardEcho, FollowsItsWiring) {
    const auto& c = GetParam();
    BoardConfig config;
    config.dsr = c.dsr;
    config.cts = c.cts;
    // Built without the reset pulse of Booted, since only the line wiring is under test.
    Board b{config};
    b.DriveLines(c.dtr, c.rts, 0);
    EXPECT_EQ(b.EchoLines(), c.echo);
}

// Follows mirrors DTR onto DSR and RTS onto CTS, Off never shows a line, On always does, and
// Sticks shows CTS while RTS is up.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardEcho,
    ::testing::Values(EchoCase{EchoMode::Follows, EchoMode::Follows, false, false, 0},
                      EchoCase{EchoMode::Follows, EchoMode::Follows, true, false, kDsr},
                      EchoCase{EchoMode::Follows, EchoMode::Follows, false, true, kCts},
                      EchoCase{EchoMode::Follows, EchoMode::Follows, true, true, kDsr | kCts},
                      EchoCase{EchoMode::Off, EchoMode::Off, true, true, 0},
                      EchoCase{EchoMode::On, EchoMode::On, false, false, kDsr | kCts},
                      EchoCase{EchoMode::Follows, EchoMode::Sticks, false, false, 0},
                      EchoCase{EchoMode::Follows, EchoMode::Sticks, false, true, kCts}));

TEST(BoardEcho, StickingCtsStaysOnOnceRtsWasUp) {
    BoardConfig c;
    c.cts = EchoMode::Sticks;
    Board b{c};
    b.DriveLines(false, true, 0);
    b.DriveLines(false, false, 0);
    // CTS stays set after RTS has fallen again.
    EXPECT_EQ(b.EchoLines(), kCts);
}

}  // namespace
}  // namespace bw::sim

// Bytes on the simulated wire: their wire time, the order of writes, the board's answers.

#include <gtest/gtest.h>

#include "wire_fixture.h"

namespace bw::sim {
namespace {

using WireTiming = WireTest;

// kByte is ten bit times at 9600 baud, about 1.0417 ms, and the byte stays pending for that whole
// time: at 0.99 of it the line still holds it, and only at the full byte time is it gone.
TEST_F(WireTiming, AByteIsPendingUntilItHasLeftTheWire) {
    Open();
    Write({0x00});
    EXPECT_TRUE(line->OutputPending());
    RunTo(kByte * 0.99);
    EXPECT_TRUE(line->OutputPending());
    RunTo(kByte);
    EXPECT_FALSE(line->OutputPending());
}

// WaitWritten moves the virtual clock on by itself. Three bytes written at 0 leave the wire at 3 ×
// kByte, about 3.125 ms.
TEST_F(WireTiming, WaitWrittenReturnsWhenTheLastByteHasLeft) {
    Open();
    Write({0x00, 0x00, 0x00});
    EXPECT_TRUE(line->WaitWritten(1000));
    EXPECT_NEAR(Now(), 3 * kByte, 1e-9);
    EXPECT_FALSE(line->OutputPending());
}

// With nothing written, WaitWritten returns true without moving the clock off 5 ms.
TEST_F(WireTiming, WaitWrittenOnADrainedLineTakesNoTime) {
    Open();
    RunTo(5);
    EXPECT_TRUE(line->WaitWritten(1000));
    EXPECT_EQ(Now(), 5);
}

// The second byte queues behind the first. It ends at 2 × kByte, not at kByte/2 + kByte.
TEST_F(WireTiming, AWriteStartsWhenThePreviousHasLeftTheWire) {
    Open();
    Write({0x00});
    RunTo(kByte / 2);
    Write({0x00});
    EXPECT_TRUE(line->WaitWritten(1000));
    EXPECT_NEAR(Now(), 2 * kByte, 1e-9);
}

// Written at 10 ms on an idle line, the byte ends at 10 + kByte, about 11.04 ms, with no leftover
// delay.
TEST_F(WireTiming, AWriteOnAnIdleLineStartsNow) {
    Open();
    RunTo(10);
    Write({0x00});
    line->WaitWritten(1000);
    EXPECT_NEAR(Now(), 10 + kByte, 1e-9);
}

// The command leaves at kByte, and the one-byte answer takes another kByte on the return wire. So
// it arrives at 2 × kByte, and ReadByte takes it out of the input count.
TEST_F(WireTiming, TheAnswerArrivesOneByteTimeAfterTheCommandLeftTheWire) {
    Open();
    Write({0xB0});
    RunTo(2 * kByte - 1e-6);
    EXPECT_EQ(line->InputCount(), 0u);
    RunTo(2 * kByte);
    EXPECT_EQ(line->InputCount(), 1u);
    EXPECT_EQ(line->ReadByte(), 0xB0);
    EXPECT_EQ(line->InputCount(), 0u);
}

// The reply delay sits between the command leaving and the answer starting: kByte + 7 + kByte,
// about 9.08 ms.
TEST_F(WireTiming, ReplyDelayComesBeforeTheAnswer) {
    BoardConfig c;
    c.reply_delay_ms = 7;
    Open(c);
    Write({0xB0});
    RunTo(kByte + 7 + kByte - 1e-6);
    EXPECT_EQ(line->InputCount(), 0u);
    RunTo(kByte + 7 + kByte);
    EXPECT_EQ(line->InputCount(), 1u);
}

TEST_F(WireTiming, AnswersShareTheReturnWireInOrder) {
    Open();
    Write({0x70, 0x70});
    // First answer: 2 bytes from T on; the second command arrives at 2T, but its answer
    // waits until the first answer has left the return wire at 3T.
    struct Point {
        double t;
        std::size_t count;
    };
    // The point just before 4T checks that the second answer's first byte is not early, as it
    // would be if it had started at 2T.
    for (Point p : {Point{2 * kByte, 1}, Point{3 * kByte, 2}, Point{4 * kByte - 1e-6, 2},
                    Point{4 * kByte, 3}, Point{5 * kByte, 4}}) {
        RunTo(p.t);
        EXPECT_EQ(line->InputCount(), p.count) << "at " << p.t;
    }
}

// ReadByte runs the timeline until the answer lands, so the clock reads 2 × kByte afterwards.
TEST_F(WireTiming, ReadByteWaitsUntilAByteHasArrived) {
    Open();
    Write({0xB0});
    EXPECT_EQ(line->ReadByte(), 0xB0);
    EXPECT_NEAR(Now(), 2 * kByte, 1e-9);
}

// Nothing has been written, so no answer is ever due, and ReadByte throws DeviceError.
TEST_F(WireTiming, ReadByteThatNothingWillAnswerFailsInsteadOfHanging) {
    Open();
    EXPECT_THROW(line->ReadByte(), DeviceError);
}

// By 10 ms the two-byte answer to 0x70, complete at 3 × kByte, is all in.
TEST_F(WireTiming, PurgeInputDropsWhatHasArrived) {
    Open();
    Write({0x70});
    RunTo(10);
    EXPECT_EQ(line->InputCount(), 2u);
    line->PurgeInput();
    EXPECT_EQ(line->InputCount(), 0u);
}

// With a null board and converter, written bytes still take wire time, but nothing answers, the
// modem lines echo nothing and the watch gets no event.
TEST_F(WireTiming, AFreePortSendsNothingBackAndEchoesNothing) {
    Open({}, false);
    Write({0xB0, 0x70});
    EXPECT_TRUE(line->WaitWritten(1000));
    RunTo(100);
    EXPECT_EQ(line->InputCount(), 0u);
    line->SetModemLine(ModemLine::DTR, true);
    line->SetModemLine(ModemLine::RTS, true);
    EXPECT_EQ(line->ModemStatus(), 0u);
    EXPECT_TRUE(watched.empty());
}

// DTR echoes on DSR and RTS on CTS. Each event's changed field holds only the bit that flipped, so
// lowering DTR again reports kDsr.
TEST_F(WireTiming, EchoSettlesAtOnceAndTheWatchHearsOfIt) {
    Open();
    EXPECT_EQ(line->ModemStatus(), 0u);
    line->SetModemLine(ModemLine::DTR, true);
    EXPECT_EQ(line->ModemStatus(), kDsr);
    line->SetModemLine(ModemLine::RTS, true);
    EXPECT_EQ(line->ModemStatus(), kDsr | kCts);
    line->SetModemLine(ModemLine::DTR, false);
    EXPECT_EQ(line->ModemStatus(), kCts);
    ASSERT_EQ(watched.size(), 3u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::ModemChange);
    EXPECT_EQ(watched[0].e.changed, kDsr);
    EXPECT_EQ(watched[1].e.changed, kCts);
    EXPECT_EQ(watched[2].e.changed, kDsr);
}

// DTR starts low after Open, so lowering it raises no event.
TEST_F(WireTiming, SettingALineToItsStateReportsNoChange) {
    Open();
    line->SetModemLine(ModemLine::DTR, false);
    EXPECT_TRUE(watched.empty());
}

// Close drops the echo lines and removes everything scheduled, so nothing is due. The close
// callback runs once, and a second Close changes nothing.
TEST_F(WireTiming, ClosingDropsTheLinesAndForgetsWhatWasOnTheWire) {
    Open();
    line->SetModemLine(ModemLine::DTR, true);
    Write({0x70, 0x70, 0x70});
    line->Close();
    EXPECT_EQ(board->EchoLines(), 0u);
    EXPECT_EQ(timeline.NextDue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(closes, 1);
    line->Close();
    EXPECT_EQ(closes, 1);
}

// Two writes carry 2 + 259 = 261 bytes, ending at 261 × kByte, about 271.9 ms. The board must take
// them as one stream, with no byte lost or heard twice.
TEST_F(WireTiming, TheBoardHearsEveryByteOnce) {
    Open();
    Bytes frame = {0x41, 0x80, 0x00};
    frame.insert(frame.end(), 256, 0xFF);
    Write({0xA7, 0xD0});
    Write(frame);
    EXPECT_TRUE(line->WaitWritten(1000));
    EXPECT_NEAR(Now(), 261 * kByte, 1e-6);
    EXPECT_TRUE(board->Erased());
    EXPECT_EQ(board->Pages(), (std::vector<std::uint32_t>{0x8000}));
}

}  // namespace
}  // namespace bw::sim

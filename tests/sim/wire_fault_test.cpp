// The converter's faults as the line meets them: unplug, line error, stall.

#include <gtest/gtest.h>

#include "sim/sim_serial_device.h"
#include "wire_fixture.h"

namespace bw::sim {
namespace {

using WireFault = WireTest;

// A default board config with one fault, which strikes once `after` bytes have crossed the line.
BoardConfig WithFault(std::uint64_t after, FaultKind kind) {
    BoardConfig c;
    c.faults.push_back(Fault{after, kind});
    return c;
}

// The call must throw a DeviceError marked vanished. If it returns normally, a failure is
// recorded; other exception types pass through uncaught.
void ExpectVanished(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "the call did not fail";
    } catch (const DeviceError& e) {
        EXPECT_TRUE(e.vanished);
    }
}

TEST_F(WireFault, UnplugDuringAWriteFailsTheWaitAndEveryLaterCall) {
    // The unplug comes after the second of three bytes. The wait fails at exactly 2 byte times,
    // the watch reports one failure at that moment, and every later call except PurgeInput and
    // Close throws as vanished.
    Open(WithFault(2, FaultKind::Unplug));
    Write({0x00, 0x00, 0x00});
    ExpectVanished([&] { line->WaitWritten(1000); });
    EXPECT_NEAR(Now(), 2 * kByte, 1e-9);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::Failure);
    EXPECT_TRUE(watched[0].e.vanished);
    EXPECT_NEAR(watched[0].t, 2 * kByte, 1e-9);
    ExpectVanished([&] { line->OutputPending(); });
    ExpectVanished([&] { line->InputCount(); });
    ExpectVanished([&] { line->ModemStatus(); });
    ExpectVanished([&] { line->SetModemLine(ModemLine::DTR, true); });
    ExpectVanished([&] { line->TakeLineErrors(); });
    ExpectVanished([&] { Write({0x50}); });
    line->PurgeInput();  // does nothing, fails nothing
    line->Close();
    EXPECT_EQ(board->Pages().size(), 0u);
}

TEST_F(WireFault, UnplugAtTheOpeningIsReportedByTheWatchAtOnce) {
    // With a count of 0 the fault strikes at the opening, so the watch has reported it before any
    // byte is written.
    Open(WithFault(0, FaultKind::Unplug));
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::Failure);
    ExpectVanished([&] { line->InputCount(); });
}

TEST_F(WireFault, TheWatchStopsAfterItsFailure) {
    // After its failure the watch sends nothing more, even as time runs on to 10 ms.
    Open(WithFault(1, FaultKind::Unplug));
    Write({0x00});
    RunTo(10);
    EXPECT_EQ(watched.size(), 1u);
}

TEST_F(WireFault, LineErrorIsPendingUntilTakenOnce) {
    // The line error strikes after the first byte, at kByte. TakeLineErrors returns kLeFrame once
    // and then 0, and the rest of the write still completes.
    Open(WithFault(1, FaultKind::LineError));
    Write({0x00, 0x00});
    RunTo(kByte);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::LineError);
    EXPECT_EQ(line->TakeLineErrors(), static_cast<std::uint32_t>(kLeFrame));
    EXPECT_EQ(line->TakeLineErrors(), 0u);
    EXPECT_TRUE(line->WaitWritten(1000));  // the line goes on working
}

TEST_F(WireFault, LineErrorAtTheOpeningReachesTheWatchWhenItStarts) {
    Open(WithFault(0, FaultKind::LineError));
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::LineError);
    EXPECT_EQ(line->TakeLineErrors(), static_cast<std::uint32_t>(kLeFrame));
}

TEST_F(WireFault, AFaultStrikesOnlyOnceAcrossOpenings) {
    // Reopening with the same config does not bring the fault back; a fault strikes only once.
    BoardConfig c = WithFault(0, FaultKind::LineError);
    Open(c);
    EXPECT_EQ(line->TakeLineErrors(), static_cast<std::uint32_t>(kLeFrame));
    Reopen(c);
    EXPECT_EQ(line->TakeLineErrors(), 0u);
}

TEST_F(WireFault, FaultsCountTheBytesSinceTheLastOpening) {
    // The count restarts at each opening. The first opening sends one byte, and after reopening
    // one byte is still below 2, so nothing strikes. The next byte makes two since the reopening,
    // and the error appears.
    BoardConfig c = WithFault(2, FaultKind::LineError);
    Open(c);
    Write({0x00});
    RunTo(10);
    Reopen(c);
    Write({0x00});
    RunTo(20);
    EXPECT_EQ(line->TakeLineErrors(), 0u);
    Write({0x00});
    RunTo(30);
    EXPECT_EQ(line->TakeLineErrors(), static_cast<std::uint32_t>(kLeFrame));
}

TEST_F(WireFault, StallKeepsLaterBytesOnTheWireAndBoundsTheWait) {
    // After one byte the line stalls. The second write's wait gives up, ending at start + kByte +
    // 1000, and the byte stays pending, so the board gets no page.
    Open(WithFault(1, FaultKind::Stall));
    Write({0x00});
    EXPECT_TRUE(line->WaitWritten(1000));
    double start = Now();
    Write({0x50});
    EXPECT_FALSE(line->WaitWritten(1000));
    EXPECT_NEAR(Now(), start + kByte + 1000, 1e-9);
    EXPECT_TRUE(line->OutputPending());
    EXPECT_EQ(board->Pages().size(), 0u);
}

TEST_F(WireFault, StallAtTheOpeningHoldsEveryByte) {
    // A stall at the opening holds every byte, so the board never answers 0xB0 and no input
    // arrives.
    Open(WithFault(0, FaultKind::Stall));
    Write({0xB0});
    RunTo(5000);
    EXPECT_TRUE(line->OutputPending());
    EXPECT_EQ(line->InputCount(), 0u);
}

// ---- A fault inside a multi-byte write ---------------------------------------------------
// A fault strikes between byte n and byte n+1 of whatever write carries them; the board acts
// only on the bytes that reached it.

constexpr std::size_t kFrameSize = 259;

// A page frame of 259 bytes: three header bytes, then 256 bytes of 0xFF.
Bytes PageFrame() {
    Bytes frame{0x41, 0x80, 0x00};
    frame.resize(kFrameSize, 0xFF);
    return frame;
}

// The frame bytes that reach the board before the fault strikes.
class FaultInFrame : public WireTest, public ::testing::WithParamInterface<std::uint64_t> {
  protected:
    std::uint64_t After() const { return GetParam(); }
    // A count of 259 or more lets the whole frame through before the fault strikes. Values below
    // that strike inside the frame.
    bool Whole() const { return After() >= kFrameSize; }
    // Sends the frame and waits for it as the serial component does.
    bool SendFrame(FaultKind kind) {
        // A fresh line with the fault is opened for every parameter. The 1000 ms bound on the wait
        // is what the stall cases time.
        Open(WithFault(After(), kind));
        Write(PageFrame());
        return line->WaitWritten(1000);
    }
};

TEST_P(FaultInFrame, StallHoldsTheRestOfTheWriteAndBoundsTheWait) {
    EXPECT_EQ(SendFrame(FaultKind::Stall), Whole());
    EXPECT_NEAR(Now(), kFrameSize * kByte + (Whole() ? 0 : 1000), 1e-9);
    EXPECT_EQ(board->Pages().size(), Whole() ? 1u : 0u);
    // The bytes held back count as pending output: a later write waits for their wire time.
    double start = Now();
    Write({0x70});
    EXPECT_FALSE(line->WaitWritten(1000));
    // The held bytes are what remains of the frame. For After 130 that is 129, so the later wait
    // ends at start + 130 * kByte + 1000. For After 259 nothing is held, and the status byte
    // itself stalls: start + kByte + 1000.
    const double held = static_cast<double>(kFrameSize - After());
    EXPECT_NEAR(Now(), start + (held + 1) * kByte + 1000, 1e-9);
    EXPECT_TRUE(line->OutputPending());
    EXPECT_EQ(line->InputCount(), 0u);  // the status request never reached the board
}

TEST_P(FaultInFrame, UnplugLosesTheRestOfTheWriteAndFailsItsWait) {
    // Time stops where the unplug struck, at After * kByte. Only at 259 has the whole frame
    // arrived, so a page is written in that case alone.
    ExpectVanished([&] { SendFrame(FaultKind::Unplug); });
    EXPECT_NEAR(Now(), static_cast<double>(After()) * kByte, 1e-9);
    EXPECT_EQ(board->Pages().size(), Whole() ? 1u : 0u);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::Failure);
}

TEST_P(FaultInFrame, LineErrorStrikesAtItsByteAndTheFrameGoesOn) {
    // A line error does not stop the frame. The error is reported at After * kByte, the frame ends
    // at 259 * kByte, and the page is written.
    EXPECT_TRUE(SendFrame(FaultKind::LineError));
    EXPECT_NEAR(Now(), kFrameSize * kByte, 1e-9);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0].e.kind, WatchEvent::LineError);
    EXPECT_NEAR(watched[0].t, static_cast<double>(After()) * kByte, 1e-9);
    EXPECT_EQ(line->TakeLineErrors(), static_cast<std::uint32_t>(kLeFrame));
    EXPECT_EQ(board->Pages().size(), 1u);
}

// The positions cover the first byte, the middle, the last byte held back, and the whole frame.
INSTANTIATE_TEST_SUITE_P(Positions, FaultInFrame, ::testing::Values(1, 130, 258, 259));

// ---- The PC's ports ----------------------------------------------------------------------

class Ports : public ::testing::Test {
  protected:
    // One port of each kind. The unplug at 0 strikes whenever the board's port is opened.
    Scenario MakeScenario() {
        Scenario s;
        s.ports = {{"COM1", PortKind::Free},
                   {"COM5", PortKind::Board},
                   {"COM7", PortKind::Held},
                   {"COM9", PortKind::Broken}};
        s.board.faults = {{0, FaultKind::Unplug}};
        return s;
    }
    // Members are initialised in declaration order. The clock must come before the timeline, and
    // the scenario and board before `ports`, which uses all three.
    std::unique_ptr<Clock> clock = MakeVirtualClock();
    Timeline timeline{*clock};
    Scenario scenario = MakeScenario();
    Board board{scenario.board};
    SimPorts ports{timeline, scenario, board};
};

struct ProbeCase {
    const char* path;
    bool ok;
};

class PortProbing : public Ports, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(PortProbing, TestOpeningSucceedsOnlyForAFreeExistingDevice) {
    EXPECT_EQ(ports.CanOpen(GetParam().path), GetParam().ok) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortProbing,
    ::testing::Values(ProbeCase{"\\\\.\\COM1", true}, ProbeCase{"\\\\.\\COM5", true},
                      ProbeCase{"\\\\.\\com5", true}, ProbeCase{"\\\\.\\COM7", false},
                      ProbeCase{"\\\\.\\COM9", true}, ProbeCase{"\\\\.\\COM3", false},
                      ProbeCase{"COM1", true}));

struct OpenCase {
    const char* path;
    int code;
};

class PortOpening : public Ports, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PortOpening, RefusesWhatCannotBeOpened) {
    try {
        // Each refused Open throws a DeviceError with the table's code. None of these refusals is
        // marked vanished.
        ports.Open(GetParam().path, SerialSettings{});
        FAIL() << "opened " << GetParam().path;
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.code, GetParam().code);
        EXPECT_FALSE(e.vanished);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PortOpening,
                         ::testing::Values(OpenCase{"\\\\.\\COM7", 5}, OpenCase{"\\\\.\\COM9", 31},
                                           OpenCase{"\\\\.\\COM3", 2}));

TEST_F(Ports, AnOpenPortIsHeldUntilClosed) {
    // While the device is open the port counts as held: probing fails and a second Open throws.
    // Close makes the port openable again.
    auto device = ports.Open("\\\\.\\COM1", SerialSettings{});
    EXPECT_FALSE(ports.CanOpen("\\\\.\\COM1"));
    EXPECT_THROW(ports.Open("\\\\.\\COM1", SerialSettings{}), DeviceError);
    device->Close();
    EXPECT_TRUE(ports.CanOpen("\\\\.\\COM1"));
}

TEST(PortsLifetime, ALineStillHeldWhenThePcGoesIsCutOff) {
    // The ports, board and timeline are destroyed while the line is still alive. Afterwards
    // OutputPending throws, PurgeInput does nothing, and destroying the line touches none of the
    // destroyed objects.
    auto clock = MakeVirtualClock();
    auto timeline = std::make_unique<Timeline>(*clock);
    Scenario s;
    s.ports = {{"COM5", PortKind::Board}};
    auto board = std::make_unique<Board>(s.board);
    auto ports = std::make_unique<SimPorts>(*timeline, s, *board);
    auto line = ports->Open("\\\\.\\COM5", SerialSettings{});
    std::uint8_t b = 0x70;
    line->Write(&b, 1);
    ports.reset();
    board.reset();
    timeline.reset();
    EXPECT_THROW(line->OutputPending(), DeviceError);
    line->PurgeInput();
    line.reset();  // closes nothing more, touches nothing gone
}

TEST_F(Ports, AnUnpluggedConverterIsGoneForGood) {
    // Opening triggers the unplug set at 0. After Close the port can be neither probed nor opened
    // again.
    auto device = ports.Open("\\\\.\\COM5", SerialSettings{});  // unplugged at the opening
    EXPECT_TRUE(ports.Converter().unplugged);
    device->Close();
    EXPECT_FALSE(ports.CanOpen("\\\\.\\COM5"));
    EXPECT_THROW(ports.Open("\\\\.\\COM5", SerialSettings{}), DeviceError);
}

}  // namespace
}  // namespace bw::sim

// The converter and the board as strict as real ones, one table per behaviour: what the board
// reads at the line format the driver set and what the host reads back; which line sequences
// put the board into its boot mode; the line-error flags in the status bytes; flow control.

#include "platform/serial_device.h"
#include "usbip_client.h"

namespace bw::sim::ft232r {
namespace {

constexpr std::uint8_t kErrors = kLineFraming | kLineParity;

class Strict : public EmulatorTest {
  protected:
    explicit Strict(BoardConfig c = {}, ChipOptions o = {}) : EmulatorTest(c, o) {
        Import();
        Vendor(kReqReset, 0);  // the driver's opening
    }
    void EnterBootMode() {
        Vendor(kReqModemCtrl, 0x0303);
        Vendor(kReqModemCtrl, 0x0100);
    }
    void BulkOut(const Bytes& data) {
        Submit(++seqnum, 2, usbip::kDirOut, static_cast<std::uint32_t>(data.size()), Bytes(8, 0),
               data);
    }
    struct Packet {
        double t;
        Bytes bytes;  // the two status bytes, then the data
    };
    // Every bulk IN packet up to `until`, one IN transfer always waiting, as the driver keeps it.
    std::vector<Packet> Packets(double until) {
        std::vector<Packet> out;
        if (!in_waiting) {
            in_waiting = ++seqnum;
            Submit(in_waiting, 1, usbip::kDirIn, 512);
        }
        while (now < until) {
            AdvanceTo(std::min(until, now + 0.25));
            while (auto r = NextRet()) {
                if (r->seqnum != in_waiting) continue;  // an OUT transfer's completion
                out.push_back({now, r->data});
                in_waiting = ++seqnum;
                Submit(in_waiting, 1, usbip::kDirIn, 512);
            }
        }
        return out;
    }
    std::uint32_t in_waiting = 0;
    // The data of packets that carry data, and the line errors they report.
    static std::pair<Bytes, std::uint8_t> Received(const std::vector<Packet>& packets) {
        Bytes data;
        std::uint8_t errors = 0;
        for (const Packet& p : packets) {
            if (p.bytes.size() <= 2) continue;
            data.insert(data.end(), p.bytes.begin() + 2, p.bytes.end());
            errors |= p.bytes[1] & kErrors;
        }
        return {data, errors};
    }
};

// ---- Line settings ---------------------------------------------------------------------------

struct FormatCase {
    const char* name;
    std::uint16_t divisor;                   // SET_BAUD_RATE wValue
    std::uint16_t data;                      // SET_DATA wValue
    std::optional<std::uint8_t> board_took;  // what the board took of 0xB0 (nothing: dropped)
    Bytes host_read;                         // what the host read of the board's 0xB0 answers
    std::uint8_t host_errors;
};

class StrictFormat : public Strict {
  protected:
    StrictFormat() : Strict(Config()) {}
    static BoardConfig Config() {
        BoardConfig c;
        c.noise_during_sync = {0xB0};  // the board's answer to the first sync byte
        c.reply_delay_ms = 20;         // arrives after the settings have changed
        return c;
    }
};

TEST_F(StrictFormat, OnlyTheBoardsFormatPassesBytesUnchanged) {
    // Sent at 9600 8N1 first, then at the case's settings: the sync byte (the board answers
    // 0xB0 after 20 ms), and the baud-rate command (answered with 0xB0 if the board took it).
    const FormatCase cases[] = {
        {"9600 8N1", 0x4138, 0x0008, 0xB0, {0xB0, 0xB0}, 0},
        // A receiver checks one stop bit; a second one is idle line to it.
        {"9600 8N2", 0x4138, 0x1008, 0xB0, {0xB0, 0xB0}, 0},
        // The board takes the stop bit for data bit 7 (set in 0xB0); the host drops bit 7.
        {"9600 7N1", 0x4138, 0x0007, 0xB0, {0x30, 0x30}, 0},
        // 0xB0's even parity bit is 1, which the board reads as its stop bit; its answer's stop
        // bit is the parity the host expects.
        {"9600 8E1", 0x4138, 0x0208, 0xB0, {0xB0, 0xB0}, 0},
        // Odd parity is 0 there: a framing error at the board, which drops the byte.
        {"9600 8O1", 0x4138, 0x0108, std::nullopt, {0xB0}, kLineParity},
        {"19200 8N1", 0x809C, 0x0008, 0xFA, {0x00}, kLineFraming},
        {"4800 8N1", 0x0271, 0x0008, std::nullopt, {0xFA}, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        board = Board(Config());
        timing.str("");
        EnterBootMode();
        const double start = now;
        BulkOut({0x00});
        AdvanceTo(start + 5);
        Vendor(kReqSetBaudRate, c.divisor);
        Vendor(kReqSetData, c.data);
        BulkOut({0xB0});
        const auto [data, errors] = Received(Packets(start + 100));
        auto bytes = Timing("byte");
        ASSERT_EQ(bytes.size(), 2u);
        const auto& b = bytes[1];
        const bool dropped = b.value("framing_error", false);
        EXPECT_EQ(dropped, !c.board_took.has_value());
        if (c.board_took) {
            const std::string took = b.contains("board_hex") ? b["board_hex"] : b["hex"];
            EXPECT_EQ(took, ToHex(&*c.board_took, 1));
        }
        EXPECT_EQ(data, c.host_read);
        EXPECT_EQ(errors, c.host_errors);
        Vendor(kReqSetBaudRate, 0x4138);
        Vendor(kReqSetData, 0x0008);
        AdvanceTo(now + 50);
    }
}

TEST_F(StrictFormat, ABreakHoldsTheLineLowUntilItEnds) {
    EnterBootMode();
    Vendor(kReqSetData, 0x4008);  // break on
    BulkOut({0xB0});
    AdvanceTo(50);
    EXPECT_TRUE(Timing("byte").empty());  // the board receives nothing
    EXPECT_EQ(ModemStatus()[1] & (kLineTemt | kLineBreak), 0);
    Vendor(kReqSetData, 0x0008);  // break off: the byte leaves, the board answers 20 ms later
    AdvanceTo(80);
    ASSERT_EQ(Timing("byte").size(), 1u);
    EXPECT_EQ(Timing("answer").size(), 1u);
    EXPECT_EQ(ModemStatus()[1] & kLineTemt, kLineTemt);
}

// ---- Reset and boot mode ---------------------------------------------------------------------

struct BootCase {
    const char* name;
    double echo_delay_ms;
    std::vector<std::uint16_t> requests;  // MODEM_CTRL values; 0xFFFF: the driver's RESET
    bool answers;                         // the board answers 0xB0 sent right after them
};

class StrictBoot : public Strict, public ::testing::WithParamInterface<BootCase> {
  protected:
    StrictBoot() : Strict(Config()) {}
    static BoardConfig Config() {
        BoardConfig c;
        c.echo_delay_ms = GetParam().echo_delay_ms;
        return c;
    }
};

TEST_P(StrictBoot, TheBoardAnswersOnlyInItsBootMode) {
    const BootCase& c = GetParam();
    for (std::uint16_t r : c.requests) {
        if (r == 0xFFFF)
            Vendor(kReqReset, 0);
        else
            Vendor(kReqModemCtrl, r);
        AdvanceTo(now + 10);
    }
    BulkOut({0xB0});
    AdvanceTo(now + 100);
    EXPECT_EQ(Timing("answer").size(), c.answers ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrictBoot,
    ::testing::Values(
        BootCase{"NeverReset", 0, {}, false}, BootCase{"HeldInReset", 0, {0x0303}, false},
        BootCase{"ReleasedWithModeLow", 0, {0x0101, 0x0100}, false},
        BootCase{"TheProgramsEntry", 0, {0x0101, 0x0202, 0x0100}, true},
        // The kernel raises both at an opening and the program's opening lowers both at once.
        BootCase{"BothDroppedAtOnce", 0, {0x0303, 0x0300}, true},
        // The driver's RESET only purges the chip's buffers: the board stays where it is.
        BootCase{"UsbResetAfterTheEntry", 0, {0x0303, 0x0100, 0xFFFF}, true},
        BootCase{"UsbResetInReset", 0, {0x0303, 0xFFFF}, false},
        BootCase{"ResetAgain", 0, {0x0303, 0x0100, 0x0101}, false},
        // A slow reset circuit: 10 ms after the release the board is still held.
        BootCase{"SlowCircuitNotYetReleased", 30, {0x0303, 0x0100}, false},
        BootCase{"SlowCircuitReleased", 5, {0x0303, 0x0100}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Line-error flags --------------------------------------------------------------------------

struct FlagCase {
    const char* name;
    bool packet_on_change;
    Bytes sent;  // after the boot-mode entry; the glitch comes when the first byte has arrived
    std::vector<std::pair<Bytes, bool>> packets;  // data packets: data, flagged with FE
    bool at_once;  // the first data packet leaves when the glitch arrives, not at the timer
};

// A glitch on the board's transmit line when the board has received its first byte.
BoardConfig GlitchAfterOneByte() {
    BoardConfig c;
    c.faults = {Fault{1, FaultKind::LineError}};
    return c;
}

class StrictFlags : public Strict, public ::testing::WithParamInterface<FlagCase> {
  protected:
    StrictFlags() : Strict(GlitchAfterOneByte(), Options()) {}
    static ChipOptions Options() {
        ChipOptions o;
        o.packet_on_change = GetParam().packet_on_change;
        return o;
    }
};

TEST_P(StrictFlags, AGlitchIsACharacterWithAFramingErrorThatFlagsItsPacket) {
    const FlagCase& c = GetParam();
    EnterBootMode();
    Packets(100);  // the echoes' packets
    const double start = now;
    BulkOut(c.sent);
    const auto packets = Packets(start + 100);
    std::vector<std::pair<Bytes, bool>> data;
    double first = -1;
    for (const auto& p : packets) {
        if (p.bytes.size() <= 2) continue;
        if (first < 0) first = p.t;
        data.push_back(
            {Bytes(p.bytes.begin() + 2, p.bytes.end()), (p.bytes[1] & kLineFraming) != 0});
    }
    EXPECT_EQ(data, c.packets);
    const double glitch_arrived = start + 2 * kBoardFormat.ByteTimeMs();
    if (c.at_once) {
        EXPECT_NEAR(first, glitch_arrived, 0.26);
    } else {
        EXPECT_GT(first - glitch_arrived, 0.25);
        EXPECT_LE(first - glitch_arrived, 16.25);  // the latency timer's 16 ms
    }
    EXPECT_EQ(Timing("fault").size(), 1u);
}

const Bytes kGlitch = {0x00};

INSTANTIATE_TEST_SUITE_P(
    Table, StrictFlags,
    ::testing::Values(
        FlagCase{"AtOnce", true, {0x00}, {{kGlitch, true}}, true},
        FlagCase{"AtTheLatencyTimer", false, {0x00}, {{kGlitch, true}}, false},
        // The baud-rate answer arrives before the timer runs out: the driver flags both.
        FlagCase{"SharingAPacket", false, {0x00, 0xB0}, {{{0x00, 0xB0}, true}}, false},
        FlagCase{
            "AloneWhenSentAtOnce", true, {0x00, 0xB0}, {{kGlitch, true}, {{0xB0}, false}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

class StrictGlitch : public Strict {
  protected:
    StrictGlitch() : Strict(GlitchAfterOneByte()) {}
};

TEST_F(StrictGlitch, ErrorFlagsStayInTheStatusUntilNewCharactersArrive) {
    auto& t = *this;
    t.EnterBootMode();
    t.BulkOut({0x00});
    t.AdvanceTo(10);
    EXPECT_EQ(t.ModemStatus()[1] & kLineFraming, kLineFraming);
    t.Packets(60);  // the glitch's packet, and status-only packets after it
    EXPECT_EQ(t.ModemStatus()[1] & kLineFraming, kLineFraming);
    t.BulkOut({0xB0});  // its answer is a new character
    t.AdvanceTo(70);
    EXPECT_EQ(t.ModemStatus()[1] & kLineFraming, 0);
}

// ---- Flow control ------------------------------------------------------------------------------

struct FlowCase {
    const char* name;
    std::uint16_t index;  // SET_FLOW_CTRL wIndex: the mode in its high byte
    EchoMode dsr, cts;
    bool leaves;       // the byte leaves the chip
    bool board_reset;  // the chip's own handshake output holds the board in reset
};

class StrictFlow : public Strict, public ::testing::WithParamInterface<FlowCase> {
  protected:
    StrictFlow() : Strict(Config()) {}
    static BoardConfig Config() {
        BoardConfig c;
        c.dsr = GetParam().dsr;
        c.cts = GetParam().cts;
        return c;
    }
};

TEST_P(StrictFlow, TheChipSendsOnlyWhileItsHandshakeInputAllows) {
    const FlowCase& c = GetParam();
    auto& t = *this;
    t.Vendor(kReqSetFlowCtrl, 0x1311, c.index);
    t.BulkOut({0x00, 0x00});
    t.AdvanceTo(20);
    EXPECT_EQ(t.Timing("byte").size(), c.leaves ? 2u : 0u);
    EXPECT_EQ(t.chip.LineStatusByte() & kLineTemt, c.leaves ? kLineTemt : 0);
    EXPECT_EQ(t.board.EchoLines() & bw::kDsr,
              c.board_reset && c.dsr == EchoMode::Follows ? bw::kDsr : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrictFlow,
    ::testing::Values(
        FlowCase{"None", 0x0000, EchoMode::Off, EchoMode::Off, true, false},
        FlowCase{"RtsCtsEchoed", 0x0100, EchoMode::Follows, EchoMode::Follows, true, false},
        FlowCase{"RtsCtsNoCts", 0x0100, EchoMode::Follows, EchoMode::Off, false, false},
        FlowCase{"DtrDsrEchoed", 0x0200, EchoMode::Follows, EchoMode::Follows, true, true},
        FlowCase{"DtrDsrNoDsr", 0x0200, EchoMode::Off, EchoMode::Follows, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class StrictXoff : public Strict {
  protected:
    StrictXoff() : Strict(Config()) {}
    static BoardConfig Config() {
        BoardConfig c;
        c.noise_during_sync = {0x13};  // XOFF, at the first sync byte
        return c;
    }
};

TEST_F(StrictXoff, XoffFromTheBoardStopsTheChip) {
    auto& t = *this;
    t.EnterBootMode();
    t.Vendor(kReqSetFlowCtrl, 0x1311, 0x0400);
    t.BulkOut({0x00});
    t.AdvanceTo(10);
    t.BulkOut({0x00, 0x00});
    t.AdvanceTo(50);
    EXPECT_EQ(t.Timing("byte").size(), 1u);
    EXPECT_EQ(t.chip.TxQueued(), 2u);
}

}  // namespace
}  // namespace bw::sim::ft232r

// The converter's UART through USB/IP: vendor requests, the FIFO that drains at the baud
// rate, the status bytes and received bytes of bulk IN packets, and the scenario's faults.

#include "usbip_client.h"

namespace bw::sim::ft232r {
namespace {

constexpr double kByteMs = 10 / 9.6;  // 9600 Bd, 8N1

TEST(Ft232rBaud, DivisorsDecodeAsTheChipReadsThem) {
    struct Case {
        std::uint16_t value, index;
        double baud;
    } cases[] = {
        {0x4138, 0, 9600},            // 312.5
        {0x0000, 0, 3000000},         // special: 3 MBd
        {0x0001, 0, 2000000},         // special: 2 MBd
        {0x001A, 0, 3000000 / 26.0},  // 115200 as the driver rounds it
        {0xC000 | 100, 0, 3000000 / 100.125},
        {0x0000 | 100, 1, 3000000 / 100.375},
        {0xC000 | 100, 1, 3000000 / 100.875},
        {0x2710, 0, 300},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BaudFromDivisor(c.value, c.index), c.baud, 1e-6) << std::hex << c.value;
}

class Ft232rUart : public EmulatorTest {
  protected:
    explicit Ft232rUart(BoardConfig c = {}, ChipOptions o = {}) : EmulatorTest(c, o) {
        Import();
        Vendor(kReqReset, 0);  // the driver's opening
    }
    // The program's boot-mode entry: reset and mode raised, then the reset released.
    void EnterBootMode() {
        Vendor(kReqModemCtrl, 0x0303);
        Vendor(kReqModemCtrl, 0x0100);
    }
    Ret BulkOut(const Bytes& data) {
        std::uint32_t seq = ++seqnum;
        Submit(seq, 2, usbip::kDirOut, static_cast<std::uint32_t>(data.size()), Bytes(8, 0), data);
        return Ret{0, seq, 0, 0, {}};
    }
    std::uint32_t BulkIn() {
        std::uint32_t seq = ++seqnum;
        Submit(seq, 1, usbip::kDirIn, 512);
        return seq;
    }
    std::vector<double> ByteTimes() {
        std::vector<double> t;
        for (const auto& e : Timing("byte")) t.push_back(e["t"].get<double>());
        return t;
    }
};

TEST_F(Ft232rUart, ModemControlDrivesTheBoardAndItsEchoes) {
    EXPECT_EQ(ModemStatus(), (Bytes{0x01, 0x60}));  // nothing echoed, transmitter empty
    Vendor(kReqModemCtrl, 0x0101);                  // DTR up
    EXPECT_TRUE(chip.Dtr());
    EXPECT_EQ(ModemStatus()[0], 0x01 | kStatusDsr);
    Vendor(kReqModemCtrl, 0x0202);  // RTS up, DTR left alone
    EXPECT_EQ(ModemStatus()[0], 0x01 | kStatusDsr | kStatusCts);
    Vendor(kReqModemCtrl, 0x0300);  // both down
    EXPECT_EQ(ModemStatus()[0], 0x01);
    auto lines = Timing("lines");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["rts"], true);
    EXPECT_EQ(Timing("echo").size(), 3u);
}

TEST_F(Ft232rUart, SettingsAndTheLatencyTimerAreKept) {
    EXPECT_EQ(Vendor(kReqSetBaudRate, 0x001A).status, 0);
    EXPECT_NEAR(chip.Baud(), 115384.6, 0.1);
    Vendor(kReqSetData, 0x1007);  // 7 data bits, 2 stop bits
    EXPECT_NEAR(chip.ByteTimeMs(), 10 * 1000.0 / chip.Baud(), 1e-9);
    EXPECT_EQ(Control(0xC0, kReqGetLatencyTimer, 0, 0, 1).data, (Bytes{16}));
    Vendor(kReqSetLatencyTimer, 2);
    EXPECT_EQ(Control(0xC0, kReqGetLatencyTimer, 0, 0, 1).data, (Bytes{2}));
    EXPECT_EQ(Vendor(kReqSetLatencyTimer, 0).status, usbip::kStatusStall);
    EXPECT_EQ(Vendor(kReqSetFlowCtrl, 0, 0).status, 0);
    EXPECT_EQ(Vendor(0x55, 0).status, usbip::kStatusStall);
    // The CBUS configuration the driver reads: no pin is a GPIO.
    Bytes cbus = Control(0xC0, kReqReadEeprom, 0, 0x0A, 2).data;
    ASSERT_EQ(cbus.size(), 2u);
    for (int shift = 0; shift < 16; shift += 4)
        EXPECT_NE(((cbus[0] | cbus[1] << 8) >> shift) & 0xF, 0xA);
}

TEST_F(Ft232rUart, BulkOutCompletesWhenTheFifoHasTakenItsLastPacket) {
    Bytes data(300, 0x00);  // sync bytes: the board answers none
    Ret out = BulkOut(data);
    // 128 bytes fit at once; each further packet of 64 waits for 64 to leave the wire. The
    // last 44 bytes fit when 172 have left.
    AdvanceTo(171.5 * kByteMs);
    EXPECT_FALSE(NextRet());
    AdvanceTo(172 * kByteMs + 1e-6);
    auto r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->seqnum, out.seqnum);
    EXPECT_EQ(r->length, 300u);
    EXPECT_EQ(chip.TxQueued(), 128u);
    EXPECT_EQ(ModemStatus()[1] & (kLineThre | kLineTemt), 0);
    AdvanceTo(400 * kByteMs);
    auto times = ByteTimes();
    ASSERT_EQ(times.size(), 300u);
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], (i + 1) * kByteMs, 1e-3) << i;
    EXPECT_EQ(ModemStatus()[1] & (kLineThre | kLineTemt), kLineThre | kLineTemt);
}

TEST_F(Ft232rUart, BulkInCarriesStatusAndAnswersAtTheLatencyTimersPace) {
    std::uint32_t first = BulkIn();
    AdvanceTo(15.9);
    EXPECT_FALSE(NextRet());
    AdvanceTo(16);
    auto r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->seqnum, first);
    EXPECT_EQ(r->data, (Bytes{0x01, 0x60}));

    // A modem change goes out at once.
    BulkIn();
    AdvanceTo(20);
    Vendor(kReqModemCtrl, 0x0101);
    r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, (Bytes{0x01 | kStatusDsr, 0x60}));

    // Mode raised, reset released: the board in its boot mode.
    BulkIn();
    Vendor(kReqModemCtrl, 0x0202);
    ASSERT_TRUE(NextRet());
    BulkIn();
    Vendor(kReqModemCtrl, 0x0100);
    r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, (Bytes{0x01 | kStatusCts, 0x60}));

    // The baud command's answer: one byte time out, one back, then the next timer tick.
    BulkIn();
    BulkOut({0xB0});
    ASSERT_TRUE(NextRet());  // the OUT transfer
    AdvanceTo(20 + 2 * kByteMs + 0.01);
    EXPECT_FALSE(NextRet());
    AdvanceTo(36);
    r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data, (Bytes{0x01 | kStatusCts, 0x60, 0xB0}));
    EXPECT_EQ(Timing("answer").size(), 1u);
}

TEST_F(Ft232rUart, TheBoardSeesPageFramesAndStatusReads) {
    EnterBootMode();
    BulkOut({0xA7, 0xD0});
    Bytes frame = {0x41, 0x80, 0x00};
    frame.insert(frame.end(), 256, 0x11);
    BulkOut(frame);
    BulkOut({0x70});
    AdvanceTo(300);
    auto pages = Timing("page_frame");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]["page"], "8000");
    EXPECT_NEAR(pages[0]["t"].get<double>(), 261 * kByteMs, 1e-3);
    auto reads = Timing("read_status");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_NEAR(reads[0]["t"].get<double>(), 262 * kByteMs, 1e-3);
    EXPECT_EQ(board.Flash()[0x8000], 0x11);
}

class Ft232rFault : public Ft232rUart {
  protected:
    static BoardConfig With(FaultKind kind, std::uint64_t after) {
        BoardConfig c;
        c.faults = {Fault{after, kind}};
        return c;
    }
    explicit Ft232rFault(BoardConfig c) : Ft232rUart(c) {}
};

class Ft232rStall : public Ft232rFault {
  protected:
    Ft232rStall() : Ft232rFault(With(FaultKind::Stall, 5)) {}
};

TEST_F(Ft232rStall, TheFifoStopsDrainingAndTheTransmitterNeverEmpties) {
    BulkOut(Bytes(10, 0x00));
    AdvanceTo(10000);
    EXPECT_EQ(ByteTimes().size(), 5u);
    EXPECT_EQ(chip.TxQueued(), 5u);
    EXPECT_EQ(ModemStatus()[1] & kLineTemt, 0);
    // Further bytes fill the FIFO; then bulk OUT waits for good.
    BulkOut(Bytes(200, 0x00));
    AdvanceTo(20000);
    EXPECT_EQ(device.PendingOut(), 1u);
    EXPECT_EQ(chip.TxQueued(), 69u);
}

// The driver's copy of the transmitter-empty bit is the last packet's: a packet sent before a
// byte that the stalled chip keeps says "empty" until the next one, a latency period later; the
// modem status request answers as of its own moment.
TEST_F(Ft232rStall, EachPacketTellsTheTransmitterAsItWasWhenSent) {
    const auto packet = [&](std::uint32_t seq) {
        std::optional<Ret> r;
        while ((r = NextRet()) && r->seqnum != seq) {
        }
        return r.value_or(Ret{});
    };
    BulkOut(Bytes(5, 0x00));  // the fifth byte on the board stalls the output
    const std::uint32_t before = BulkIn();
    AdvanceTo(16);
    EXPECT_EQ(packet(before).data.at(1) & kLineTemt, kLineTemt);
    BulkOut(Bytes{0x70});  // kept in the FIFO
    const std::uint32_t after = BulkIn();
    AdvanceTo(31.9);
    EXPECT_EQ(ModemStatus()[1] & kLineTemt, 0);
    AdvanceTo(32);
    EXPECT_EQ(packet(after).data.at(1) & kLineTemt, 0);
}

class Ft232rUnplug : public Ft232rFault {
  protected:
    Ft232rUnplug() : Ft232rFault(With(FaultKind::Unplug, 3)) {}
};

TEST_F(Ft232rUnplug, TheConnectionEndsWhenTheBoardHasReceivedItsCount) {
    BulkOut(Bytes(10, 0x00));
    AdvanceTo(2.5 * kByteMs);
    EXPECT_FALSE(server.Finished());
    AdvanceTo(3 * kByteMs + 0.001);
    EXPECT_TRUE(server.Finished());
    EXPECT_EQ(ByteTimes().size(), 3u);
    // Whatever was sent before, the socket ends.
    for (int i = 0; i < 3 && NextRet();) ++i;
    EXPECT_TRUE(Closed());
}

class Ft232rUnplugAtOpening : public EmulatorTest {
  protected:
    Ft232rUnplugAtOpening() : EmulatorTest(Config()) { Import(); }
    static BoardConfig Config() {
        BoardConfig c;
        c.faults = {Fault{0, FaultKind::Unplug}};
        return c;
    }
};

TEST_F(Ft232rUnplugAtOpening, StrikesAtTheDriversResetOfTheOpening) {
    Control(0x80, 6, 0x0100, 0, 18);
    EXPECT_FALSE(server.Finished());
    Submit(++seqnum, 0, usbip::kDirOut, 0, Bytes{0x40, kReqReset, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(server.Finished());
    EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace bw::sim::ft232r

namespace bw::sim::ft232r {
namespace {

class Ft232rAnswers : public Ft232rUart {
  protected:
    Ft232rAnswers() : Ft232rUart(Config()) {}
    static BoardConfig Config() {
        BoardConfig c;
        c.reply_delay_ms = 7;
        c.noise_during_sync = Bytes(300, 0x55);
        return c;
    }
};

TEST_F(Ft232rAnswers, AnswersWaitForTheBoardsDelayAndOverrunTheBufferWhenNobodyReads) {
    EnterBootMode();
    BulkOut({0x00});  // the first sync byte: 300 bytes of noise, nobody polling
    ASSERT_TRUE(NextRet());
    AdvanceTo(1000);
    auto answers = Timing("answer");
    ASSERT_EQ(answers.size(), 300u);
    // The sync byte leaves after one byte time; the first answer byte starts 7 ms later.
    EXPECT_NEAR(answers[0]["t"].get<double>(), kByteMs + 7 + kByteMs, 1e-3);
    EXPECT_NEAR(answers[299]["t"].get<double>(), kByteMs + 7 + 300 * kByteMs, 1e-3);
    // 256 fit the chip's buffer; the rest are lost and the next packet says so.
    BulkIn();
    auto r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data.size(), 64u);
    EXPECT_EQ(r->data[1] & kLineOverrun, kLineOverrun);
    std::size_t received = r->data.size() - 2;
    for (int i = 0; i < 10; ++i) {
        BulkIn();
        AdvanceTo(now + 20);
        auto next = NextRet();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->data[1] & kLineOverrun, 0);
        received += next->data.size() - 2;
    }
    EXPECT_EQ(received, 256u);
}

}  // namespace
}  // namespace bw::sim::ft232r

namespace bw::sim::ft232r {
namespace {

class Ft232rPageTime : public Ft232rUart {
  protected:
    Ft232rPageTime() : Ft232rUart(Config()) {}
    static BoardConfig Config() {
        BoardConfig c;
        c.page_program_ms = 40;
        return c;
    }
};

TEST_F(Ft232rPageTime, AStatusReadRightAfterTheFrameIsBusyAndThePageLandsLater) {
    EnterBootMode();
    Bytes frame = {0xA7, 0xD0, 0x41, 0x80, 0x00};
    frame.insert(frame.end(), 256, 0x22);
    frame.push_back(0x70);  // straight behind the frame: busy
    BulkOut(frame);
    AdvanceTo(400);
    BulkOut({0x70});  // long after: ready
    AdvanceTo(500);
    BulkIn();
    auto r = NextRet();
    while (r && r->data.empty()) r = NextRet();  // the OUT transfers' answers
    ASSERT_TRUE(r);
    EXPECT_EQ(Bytes(r->data.begin() + 2, r->data.end()), (Bytes{0x00, 0x00, 0x80, 0x00}));
    auto frames = Timing("page_frame");
    auto written = Timing("page_written");
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NEAR(written[0]["t"].get<double>(), frames[0]["t"].get<double>() + 40, 1e-3);
    EXPECT_EQ(Timing("read_status")[0]["busy"], true);
    EXPECT_EQ(board.Flash()[0x80FF], 0x22);
}

}  // namespace
}  // namespace bw::sim::ft232r

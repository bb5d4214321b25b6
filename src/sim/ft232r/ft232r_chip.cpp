#include "sim/ft232r/ft232r_chip.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/serial_device.h"
#include "sim/ft232r/ft232r_descriptors.h"
#include "sim/sim_board.h"

namespace bw::sim::ft232r {
namespace {

constexpr std::size_t kPacketData = kMaxPacket - 2;  // bytes after the two status bytes
constexpr std::uint8_t kModemReserved = 0x01;        // the low nibble of the first status byte
constexpr double kBaseClock = 3000000;               // 48 MHz / 16

// The fraction a divisor's three high bits stand for, in eighths.
constexpr int kEighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};

// A small EEPROM: what the driver reads is the CBUS configuration at word 0x0A; none of the
// pins is a GPIO (TXLED, RXLED, TXDEN, PWREN, SLEEP as shipped).
std::uint16_t EepromWord(std::uint16_t index) {
    switch (index) {
        case 0x0A:
            return 0x1023;
        case 0x0B:
            return 0x0005;
        default:
            return 0xFFFF;
    }
}

std::string Hex(std::uint8_t v) {
    return ToHex(&v, 1);
}

}  // namespace

double BaudFromDivisor(std::uint16_t value, std::uint16_t index) {
    const int whole = value & 0x3FFF;
    const int code = (value >> 14) | ((index & 1) << 2);
    // Two divisors are special: 0 means 3 MBd, 1 means 2 MBd.
    if (whole == 0 && code == 0) return kBaseClock;
    if (whole == 1 && code == 0) return kBaseClock / 1.5;
    return kBaseClock / (whole + kEighths[code] / 8.0);
}

Chip::Chip(Board& board, std::vector<Fault> faults, TimingLog& log)
    : board_(board), faults_(std::move(faults)), fired_(faults_.size(), false), log_(log) {
    last_modem_sent_ = ModemStatusByte();
}

double Chip::ByteTimeMs() const {
    return (1 + data_bits_ + (parity_ ? 1 : 0) + stop_bits_) * 1000.0 / baud_;
}

std::uint8_t Chip::ModemStatusByte() const {
    std::uint32_t echo = board_.EchoLines();
    std::uint8_t b = kModemReserved;
    if (echo & kCts) b |= kStatusCts;
    if (echo & kDsr) b |= kStatusDsr;
    return b;
}

std::uint8_t Chip::LineStatusByte() const {
    std::uint8_t b = 0;
    if (tx_.size() <= 1) b |= kLineThre;  // at most the byte on the wire
    if (tx_.empty()) b |= kLineTemt;
    if (overrun_) b |= kLineOverrun;
    return b;
}

// ---- The wire ------------------------------------------------------------------------------

void Chip::Advance(double now) {
    while (!unplugged_) {
        double next_tx = tx_.empty() ? kNever : tx_.front().leaves;
        double next_rx = rx_wire_.empty() ? kNever : rx_wire_.front().arrives;
        if (std::min(next_tx, next_rx) > now) break;
        if (next_rx <= next_tx)
            Arrive();
        else
            Depart(next_tx);
    }
    SettleBoard(now);
}

void Chip::SettleBoard(double now) {
    if (!board_.Busy()) return;
    const double until = board_.BusyUntilMs();
    const bool erasing = board_.Erasing();
    board_.Settle(now);
    if (!board_.Busy()) log_.Add(until, erasing ? "erase_done" : "page_written");
}

void Chip::Depart(double t) {
    const std::uint8_t b = tx_.front().value;
    tx_.pop_front();
    SettleBoard(t);
    ++received_;
    ++sent_total_;
    const std::size_t pages = board_.Pages().size();
    const int reads = board_.ReadStatusCount();
    Bytes answer = board_.Receive(b, t);
    log_.Add(t, "byte", {{"hex", Hex(b)}, {"n", sent_total_}});
    if (board_.Pages().size() != pages) {
        char address[16];
        std::snprintf(address, sizeof address, "%04X",
                      static_cast<unsigned>(board_.Pages().back()));
        log_.Add(t, "page_frame", {{"page", address}});
    }
    if (board_.ReadStatusCount() != reads)
        log_.Add(t, "read_status", {{"k", board_.ReadStatusCount()}, {"busy", board_.Busy()}});
    double arrives = std::max(t + board_.ReplyDelayMs(), rx_free_at_);
    for (std::uint8_t a : answer) {
        arrives += ByteTimeMs();  // each answer byte starts when the previous one has arrived
        rx_wire_.push_back(WireByte{a, arrives});
    }
    rx_free_at_ = std::max(rx_free_at_, arrives);
    StrikeFaults(t);
}

void Chip::Arrive() {
    const WireByte w = rx_wire_.front();
    rx_wire_.pop_front();
    log_.Add(w.arrives, "answer", {{"hex", Hex(w.value)}});
    if (rx_.size() >= kRxBufferSize) {
        overrun_ = true;
        return;
    }
    rx_.push_back(RxByte{w.value, framing_error_next_});
    framing_error_next_ = false;
}

std::size_t Chip::Accept(const std::uint8_t* data, std::size_t size, double now) {
    Advance(now);
    std::size_t taken = 0;
    while (!unplugged_ && taken < size) {
        std::size_t packet = std::min(kMaxPacket, size - taken);
        if (kTxFifoSize - tx_.size() < packet) break;
        for (std::size_t i = 0; i < packet; ++i) {
            double leaves = kNever;
            if (!stalled_) {
                tx_free_at_ = std::max(tx_free_at_, now) + ByteTimeMs();
                leaves = tx_free_at_;
            }
            tx_.push_back(TxByte{data[taken + i], leaves});
        }
        taken += packet;
    }
    return taken;
}

// ---- Bulk IN -------------------------------------------------------------------------------

bool Chip::PacketDue(double now) const {
    if (ModemStatusByte() != last_modem_sent_) return true;  // a modem change flushes at once
    if (overrun_ || rx_.size() >= kPacketData) return true;
    for (const RxByte& r : rx_)
        if (r.framing_error) return true;  // so does a line error
    return now >= last_packet_at_ + latency_ms_;
}

std::optional<Bytes> Chip::InPacket(double now) {
    Advance(now);
    if (unplugged_ || !PacketDue(now)) return std::nullopt;
    Bytes p = {ModemStatusByte(), LineStatusByte()};
    // The driver flags every byte of a packet with its line status: a byte with a framing
    // error travels alone, and the bytes before it in a packet of their own.
    if (!rx_.empty() && rx_.front().framing_error) {
        p[1] |= kLineFraming;
        p.push_back(rx_.front().value);
        rx_.pop_front();
    } else {
        while (!rx_.empty() && !rx_.front().framing_error && p.size() < kMaxPacket) {
            p.push_back(rx_.front().value);
            rx_.pop_front();
        }
    }
    overrun_ = false;
    bool changed = p[0] != last_modem_sent_;
    last_modem_sent_ = p[0];
    last_packet_at_ = now;
    if (p.size() > 2 || changed || (p[1] & (kLineFraming | kLineOverrun)))
        log_.Add(now, "in_packet",
                 {{"status", ToHex(p.data(), 2)}, {"data", ToHex(p.data() + 2, p.size() - 2)}});
    return p;
}

double Chip::NextOnWire() const {
    double next = kNever;
    if (!tx_.empty()) next = std::min(next, tx_.front().leaves);
    if (!rx_wire_.empty()) next = std::min(next, rx_wire_.front().arrives);
    return next;
}

double Chip::NextPacket(double now) const {
    return PacketDue(now) ? now : last_packet_at_ + latency_ms_;
}

// ---- Vendor requests -----------------------------------------------------------------------

std::optional<Bytes> Chip::Vendor(const Setup& s, double now) {
    Advance(now);
    switch (s.request) {
        case kReqReset:
            Reset(s.value, now);
            return Bytes{};
        case kReqModemCtrl:
            SetLines(s.value, now);
            return Bytes{};
        case kReqSetFlowCtrl:
            flow_control_ = static_cast<std::uint16_t>(s.index >> 8);
            log_.Add(now, "flow_control", {{"mode", flow_control_}});
            return Bytes{};
        case kReqSetBaudRate:
            baud_ = BaudFromDivisor(s.value, s.index);
            log_.Add(now, "baud", {{"baud", baud_}});
            return Bytes{};
        case kReqSetData:
            SetData(s.value, now);
            return Bytes{};
        case kReqGetModemStatus:
            return Bytes{ModemStatusByte(), LineStatusByte()};
        case kReqSetEventChar:
        case kReqSetErrorChar:
        case kReqSetBitmode:
            return Bytes{};
        case kReqSetLatencyTimer:
            if ((s.value & 0xFF) == 0) return std::nullopt;
            latency_ms_ = static_cast<std::uint8_t>(s.value);
            log_.Add(now, "latency", {{"ms", latency_ms_}});
            return Bytes{};
        case kReqGetLatencyTimer:
            return Bytes{latency_ms_};
        case kReqReadPins:
            return Bytes{0xFF};
        case kReqReadEeprom: {
            std::uint16_t w = EepromWord(s.index);
            return Bytes{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
        }
        default:
            return std::nullopt;
    }
}

void Chip::Reset(std::uint16_t what, double now) {
    if (what == 1) {
        rx_.clear();
        return;
    }
    tx_.clear();
    if (what == 2) return;
    // The reset the driver sends at each opening: buffers purged, no flow control, DTR and
    // RTS cleared. For the board a new link begins.
    rx_.clear();
    flow_control_ = 0;
    SetLines(0x0300, now);
    board_.LinkOpened();
    received_ = 0;
    log_.Add(now, "open");
    StrikeFaults(now);
}

void Chip::SetLines(std::uint16_t value, double now) {
    const bool dtr = (value & 0x0100) ? (value & 0x01) != 0 : dtr_;
    const bool rts = (value & 0x0200) ? (value & 0x02) != 0 : rts_;
    const std::uint8_t echo_before = ModemStatusByte();
    if (dtr != dtr_ || rts != rts_) log_.Add(now, "lines", {{"dtr", dtr}, {"rts", rts}});
    dtr_ = dtr;
    rts_ = rts;
    board_.DriveLines(dtr_, rts_);
    const std::uint8_t echo = ModemStatusByte();
    if (echo != echo_before)
        log_.Add(now, "echo",
                 {{"dsr", (echo & kStatusDsr) != 0}, {"cts", (echo & kStatusCts) != 0}});
}

void Chip::SetData(std::uint16_t value, double now) {
    data_bits_ = (value & 0xFF) == 7 ? 7 : 8;
    parity_ = ((value >> 8) & 0x7) != 0;
    const int stop = (value >> 11) & 0x7;
    stop_bits_ = stop == 1 ? 1.5 : stop == 2 ? 2 : 1;
    log_.Add(now, "data",
             {{"bits", data_bits_},
              {"parity", parity_},
              {"stop", stop_bits_},
              {"break", (value & 0x4000) != 0}});
}

// ---- Faults --------------------------------------------------------------------------------

void Chip::StrikeFaults(double now) {
    for (std::size_t i = 0; i < faults_.size() && !unplugged_; ++i) {
        if (fired_[i] || faults_[i].after_tx_bytes != received_) continue;
        fired_[i] = true;
        switch (faults_[i].kind) {
            case FaultKind::Unplug:
                unplugged_ = true;
                log_.Add(now, "fault", {{"kind", "unplug"}, {"after_tx_bytes", received_}});
                break;
            case FaultKind::LineError:
                framing_error_next_ = true;
                log_.Add(now, "fault", {{"kind", "line_error"}, {"after_tx_bytes", received_}});
                break;
            case FaultKind::Stall:
                stalled_ = true;
                for (TxByte& t : tx_) t.leaves = kNever;
                log_.Add(now, "fault", {{"kind", "stall"}, {"after_tx_bytes", received_}});
                break;
        }
    }
}

}  // namespace bw::sim::ft232r

#include "sim/ft232r/ft232r_chip.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/serial_device.h"
#include "sim/ft232r/ft232r_descriptors.h"
#include "sim/model/sim_board.h"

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

Chip::Chip(Board& board, std::vector<Fault> faults, TimingLog& log, ChipOptions options)
    : board_(board),
      faults_(std::move(faults)),
      fired_(faults_.size(), false),
      log_(log),
      options_(options) {
    last_modem_sent_ = ModemStatusByte();
}

std::uint8_t Chip::ModemStatusByte() const {
    std::uint32_t echo = board_.EchoLines();
    std::uint8_t b = kModemReserved;
    if (echo & kCts) b |= kStatusCts;
    if (echo & kDsr) b |= kStatusDsr;
    return b;
}

std::uint8_t Chip::LineStatusByte() const {
    std::uint8_t b = latched_errors_;
    if (tx_.size() <= (sending_ ? 1u : 0u)) b |= kLineThre;  // at most the byte on the wire
    if (tx_.empty()) b |= kLineTemt;
    if (overrun_) b |= kLineOverrun;
    return b;
}

// ---- The wire ------------------------------------------------------------------------------

void Chip::Advance(double now) {
    while (!unplugged_) {
        const double next_tx = sending_ ? leaves_ : kNever;
        const double next_rx = rx_wire_.empty() ? kNever : rx_wire_.front().arrives;
        const double next_board = board_.NextInputChangeMs();
        const double next = std::min({next_tx, next_rx, next_board});
        if (next > now) break;
        if (next_board <= std::min(next_tx, next_rx))
            SettleBoard(next_board);
        else if (next_rx <= next_tx)
            Arrive();
        else
            Depart(next_tx);
        StartSending(next);
    }
    SettleBoard(now);
}

// Brings the board up to `now`: its inputs follow its lines (at once, or after its echo
// delay), so its echoes change; a page or the erase whose time is over is done.
void Chip::SettleBoard(double now) {
    const std::uint8_t echo_before = ModemStatusByte();
    const Board::Work work = board_.BusyWith();
    const double until = board_.BusyUntilMs();
    board_.Settle(now);
    if (work != Board::Work::None && !board_.Busy())
        log_.Add(until, work == Board::Work::Page ? "page_written" : "erased");
    LogEcho(echo_before, now);
}

void Chip::LogEcho(std::uint8_t before, double now) {
    const std::uint8_t echo = ModemStatusByte();
    if (echo != before)
        log_.Add(now, "echo",
                 {{"dsr", (echo & kStatusDsr) != 0}, {"cts", (echo & kStatusCts) != 0}});
}

bool Chip::CanSend() const {
    if (stalled_ || break_ || unplugged_) return false;  // a break holds the line low
    const std::uint32_t echo = board_.EchoLines();
    if (flow_control_ & kFlowRtsCts) return (echo & kCts) != 0;
    if (flow_control_ & kFlowDtrDsr) return (echo & kDsr) != 0;
    if (flow_control_ & kFlowXonXoff) return !xoff_received_;
    return true;
}

void Chip::StartSending(double now) {
    if (sending_ || tx_.empty() || !CanSend()) return;
    sending_ = true;
    leaves_ = now + ByteTimeMs();
}

void Chip::Depart(double t) {
    const std::uint8_t b = tx_.front();
    tx_.pop_front();
    sending_ = false;
    leaves_ = kNever;
    SettleBoard(t);
    ++received_;
    ++sent_total_;
    // The board's UART reads the character at its own format; its boot code drops a
    // character with a framing error.
    const Character c = Reframe(b, format_, kBoardFormat);
    const std::size_t pages = board_.Pages().size();
    const int reads = board_.ReadStatusCount();
    Bytes answer;
    if (!(c.errors & kLineFraming)) answer = board_.Receive(c.value, t);
    nlohmann::ordered_json fields = {{"hex", Hex(b)}, {"n", sent_total_}};
    if (c.value != b || c.errors) {
        fields["board_hex"] = Hex(c.value);
        fields["framing_error"] = (c.errors & kLineFraming) != 0;
    }
    log_.Add(t, "byte", fields);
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
        // Each answer byte starts when the previous one has arrived, at the board's format.
        arrives += kBoardFormat.ByteTimeMs();
        rx_wire_.push_back(WireByte{a, arrives, 0});
    }
    rx_free_at_ = std::max(rx_free_at_, arrives);
    StrikeFaults(t);
}

void Chip::Arrive() {
    const WireByte w = rx_wire_.front();
    rx_wire_.pop_front();
    Character c = Reframe(w.value, kBoardFormat, format_);
    c.errors |= w.errors;
    log_.Add(w.arrives, "answer", {{"hex", Hex(w.value)}});
    if (flow_control_ & kFlowXonXoff) {
        if (c.value == xoff_) xoff_received_ = true;
        if (c.value == xon_) xoff_received_ = false;
    }
    latched_errors_ = c.errors;
    if (rx_.size() >= kRxBufferSize) {
        overrun_ = true;
        return;
    }
    rx_.push_back(c);
    if (c.errors) error_unsent_ = true;
    DriveBoard(w.arrives);
}

std::size_t Chip::Accept(const std::uint8_t* data, std::size_t size, double now) {
    Advance(now);
    std::size_t taken = 0;
    while (!unplugged_ && taken < size) {
        std::size_t packet = std::min(kMaxPacket, size - taken);
        if (kTxFifoSize - tx_.size() < packet) break;
        tx_.insert(tx_.end(), data + taken, data + taken + packet);
        taken += packet;
    }
    StartSending(now);
    return taken;
}

// ---- Bulk IN -------------------------------------------------------------------------------

bool Chip::PacketDue(double now) const {
    if (rx_.size() >= kPacketData) return true;
    if (options_.packet_on_change) {
        if (ModemStatusByte() != last_modem_sent_) return true;
        if (overrun_ || error_unsent_) return true;
    }
    return now >= last_packet_at_ + latency_ms_;
}

// The line errors a packet of the first `count` received characters reports: those still in
// the status and those of every character it carries (the driver flags the whole packet).
std::uint8_t Chip::PacketErrors(std::size_t count) const {
    std::uint8_t errors = latched_errors_;
    for (std::size_t i = 0; i < count; ++i) errors |= rx_[i].errors;
    return errors;
}

std::optional<Bytes> Chip::InPacket(double now) {
    Advance(now);
    if (unplugged_ || !PacketDue(now)) return std::nullopt;
    const std::size_t count = std::min(rx_.size(), kPacketData);
    Bytes p = {ModemStatusByte(),
               static_cast<std::uint8_t>(LineStatusByte() | PacketErrors(count))};
    for (std::size_t i = 0; i < count; ++i) {
        p.push_back(rx_.front().value);
        rx_.pop_front();
    }
    error_unsent_ = false;
    for (const Character& c : rx_) error_unsent_ = error_unsent_ || c.errors != 0;
    overrun_ = false;
    const bool changed = p[0] != last_modem_sent_;
    last_modem_sent_ = p[0];
    last_packet_at_ = now;
    DriveBoard(now);
    if (p.size() > 2 || changed || (p[1] & (kLineFraming | kLineParity | kLineOverrun)))
        log_.Add(now, "in_packet",
                 {{"status", ToHex(p.data(), 2)}, {"data", ToHex(p.data() + 2, p.size() - 2)}});
    return p;
}

double Chip::NextOnWire() const {
    double next = board_.NextInputChangeMs();
    if (sending_) next = std::min(next, leaves_);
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
            SetFlow(s, now);
            return Bytes{};
        case kReqSetBaudRate:
            format_.baud = BaudFromDivisor(s.value, s.index);
            log_.Add(now, "baud", {{"baud", format_.baud}});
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
    // The request purges the chip's buffers and nothing else: the board behind it does not
    // notice. A character already on the wire is no longer the chip's.
    if (what != 2) {
        rx_.clear();
        error_unsent_ = false;
    }
    if (what != 1) tx_.erase(tx_.begin() + (sending_ ? 1 : 0), tx_.end());
    if (what != 0) return;
    // The driver sends it at each opening of the tty: the faults count from here.
    received_ = 0;
    log_.Add(now, "open");
    StrikeFaults(now);
}

void Chip::SetLines(std::uint16_t value, double now) {
    const bool dtr = (value & 0x0100) ? (value & 0x01) != 0 : dtr_;
    const bool rts = (value & 0x0200) ? (value & 0x02) != 0 : rts_;
    if (dtr != dtr_ || rts != rts_) log_.Add(now, "lines", {{"dtr", dtr}, {"rts", rts}});
    // The glitch of a line error at the opening comes when the program first puts the board
    // into reset (DTR raised on its own). The kernel's opening raises and the program's
    // opening lowers both lines at once; a glitch before the program has opened the port
    // (in its test opening, or before it takes its counters as the starting point) could
    // never reach it.
    const bool reset_alone = (value & 0x0300) == 0x0100 && dtr && !dtr_;
    dtr_ = dtr;
    rts_ = rts;
    DriveBoard(now);
    if (reset_alone && glitch_at_reset_) {
        glitch_at_reset_ = false;
        Glitch(now);
    }
}

// Under hardware flow control the chip drives its handshake output itself: active while its
// receive buffer has room for more than 32 characters.
void Chip::DriveBoard(double now) {
    const bool room = rx_.size() + 32 < kRxBufferSize;
    const bool dtr = (flow_control_ & kFlowDtrDsr) ? room : dtr_;
    const bool rts = (flow_control_ & kFlowRtsCts) ? room : rts_;
    if (dtr == board_dtr_ && rts == board_rts_) return;
    board_dtr_ = dtr;
    board_rts_ = rts;
    const std::uint8_t echo_before = ModemStatusByte();
    board_.DriveLines(dtr, rts, now);
    LogEcho(echo_before, now);
    SettleBoard(now);
    StartSending(now);
}

void Chip::SetFlow(const Setup& s, double now) {
    flow_control_ = static_cast<std::uint8_t>(s.index >> 8);
    xon_ = static_cast<std::uint8_t>(s.value);
    xoff_ = static_cast<std::uint8_t>(s.value >> 8);
    xoff_received_ = false;
    log_.Add(now, "flow_control", {{"mode", flow_control_}});
    DriveBoard(now);
    StartSending(now);
}

void Chip::SetData(std::uint16_t value, double now) {
    format_.data_bits = (value & 0xFF) == 7 ? 7 : 8;
    const int parity = (value >> 8) & 0x7;
    format_.parity = parity <= 4 ? static_cast<Parity>(parity) : Parity::None;
    const int stop = (value >> 11) & 0x7;
    format_.stop_bits = stop == 1 ? 1.5 : stop == 2 ? 2 : 1;
    break_ = (value & 0x4000) != 0;
    log_.Add(now, "data",
             {{"bits", format_.data_bits},
              {"parity", parity},
              {"stop", format_.stop_bits},
              {"break", break_}});
    StartSending(now);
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
                if (received_ == 0) {
                    glitch_at_reset_ = true;
                    break;
                }
                Glitch(now);
                break;
            case FaultKind::Stall:
                stalled_ = true;
                log_.Add(now, "fault", {{"kind", "stall"}, {"after_tx_bytes", received_}});
                break;
        }
    }
}

// A glitch on the board's transmit line reads as a character 0x00 with a framing error.
void Chip::Glitch(double now) {
    log_.Add(now, "fault", {{"kind", "line_error"}, {"after_tx_bytes", received_}});
    const double arrives = std::max(now, rx_free_at_) + kBoardFormat.ByteTimeMs();
    rx_wire_.push_back(WireByte{0x00, arrives, kLineFraming});
    rx_free_at_ = arrives;
}

}  // namespace bw::sim::ft232r

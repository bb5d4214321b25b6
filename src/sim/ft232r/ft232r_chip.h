#pragma once
// The FT232R's UART side, in front of the simulated board: the vendor requests the driver
// sends, a 128-byte transmit FIFO that drains one character time after the other at the set
// line format (held by a break, by flow control, by a stall), the characters the board reads
// of them at its own 9600 8N1, the board's answers read back at the chip's format into a
// 256-byte receive buffer, and the bulk IN packets (two status bytes, then received bytes)
// that leave when the latency timer runs out, when a packet is full, or (a switch) at once
// when a modem or line status changes.
// The converter's faults from the scenario strike when the board has received their count of
// bytes since the port was opened (the driver's reset at each opening).
// Time is whatever clock the owner passes in, in milliseconds; nothing here reads a clock.

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "eventlog/bytes.h"
#include "sim/ft232r/timing_log.h"
#include "sim/ft232r/uart_frame.h"
#include "sim/model/scenario.h"

namespace bw::sim {
class Board;
}

namespace bw::sim::ft232r {

constexpr std::size_t kTxFifoSize = 128;
constexpr std::size_t kRxBufferSize = 256;

// Vendor requests.
constexpr std::uint8_t kReqReset = 0x00;
constexpr std::uint8_t kReqModemCtrl = 0x01;
constexpr std::uint8_t kReqSetFlowCtrl = 0x02;
constexpr std::uint8_t kReqSetBaudRate = 0x03;
constexpr std::uint8_t kReqSetData = 0x04;
constexpr std::uint8_t kReqGetModemStatus = 0x05;
constexpr std::uint8_t kReqSetEventChar = 0x06;
constexpr std::uint8_t kReqSetErrorChar = 0x07;
constexpr std::uint8_t kReqSetLatencyTimer = 0x09;
constexpr std::uint8_t kReqGetLatencyTimer = 0x0A;
constexpr std::uint8_t kReqSetBitmode = 0x0B;
constexpr std::uint8_t kReqReadPins = 0x0C;
constexpr std::uint8_t kReqReadEeprom = 0x90;

// The first status byte: modem inputs (the low nibble always reads 1).
constexpr std::uint8_t kStatusCts = 0x10;
constexpr std::uint8_t kStatusDsr = 0x20;
constexpr std::uint8_t kStatusRi = 0x40;
constexpr std::uint8_t kStatusRlsd = 0x80;
// The second status byte: line status.
constexpr std::uint8_t kLineOverrun = 0x02;
constexpr std::uint8_t kLineBreak = 0x10;
constexpr std::uint8_t kLineThre = 0x20;
constexpr std::uint8_t kLineTemt = 0x40;

struct Setup {
    std::uint8_t request_type = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::uint16_t length = 0;
};

// Flow control modes (the high byte of the request's wIndex).
constexpr std::uint8_t kFlowRtsCts = 0x01;
constexpr std::uint8_t kFlowDtrDsr = 0x02;
constexpr std::uint8_t kFlowXonXoff = 0x04;

// The baud rate an FT232R divisor (wValue, wIndex of the request) gives.
double BaudFromDivisor(std::uint16_t value, std::uint16_t index);

struct ChipOptions {
    // A bulk IN packet leaves at once when the modem status changes or a character arrives
    // with a line error, not only when the latency timer runs out. No document says the chip
    // does so; the switch lets a test bench show that a program does not rely on it.
    bool packet_on_change = true;
};

class Chip {
  public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    Chip(Board& board, std::vector<Fault> faults, TimingLog& log, ChipOptions options = {});

    // A vendor request on the control endpoint: the answer (empty for a request without
    // data), or nothing when the chip stalls it.
    std::optional<Bytes> Vendor(const Setup& setup, double now);
    // Offers bytes of a bulk OUT transfer; returns how many the FIFO took. Like the chip,
    // it takes whole packets of up to 64 bytes, each only when the FIFO has room for it.
    std::size_t Accept(const std::uint8_t* data, std::size_t size, double now);
    // The bulk IN packet the chip sends at `now`, if one is due.
    std::optional<Bytes> InPacket(double now);
    // Runs the wire up to `now`: bytes leave for the board, its answers arrive.
    void Advance(double now);
    // When a byte next leaves or arrives on the wire.
    double NextOnWire() const;
    // When the next bulk IN packet falls due (`now` if it is due already).
    double NextPacket(double now) const;

    bool Unplugged() const { return unplugged_; }
    double ByteTimeMs() const { return format_.ByteTimeMs(); }
    double Baud() const { return format_.baud; }
    const LineFormat& Format() const { return format_; }
    bool Break() const { return break_; }
    std::uint8_t LatencyMs() const { return latency_ms_; }
    std::size_t TxQueued() const { return tx_.size(); }
    bool Dtr() const { return dtr_; }
    bool Rts() const { return rts_; }
    std::uint8_t ModemStatusByte() const;
    std::uint8_t LineStatusByte() const;

  private:
    struct WireByte {
        std::uint8_t value;
        double arrives;
        std::uint8_t errors;  // a glitch on the line: a character with a framing error
    };

    bool CanSend() const;
    void StartSending(double now);
    void Depart(double now);
    void Arrive();
    void SettleBoard(double now);
    void LogEcho(std::uint8_t before, double now);
    void DriveBoard(double now);
    void Reset(std::uint16_t what, double now);
    void SetLines(std::uint16_t value, double now);
    void SetFlow(const Setup& s, double now);
    void SetData(std::uint16_t value, double now);
    void StrikeFaults(double now);
    void Glitch(double now);
    bool PacketDue(double now) const;
    std::uint8_t PacketErrors(std::size_t count) const;

    Board& board_;
    std::vector<Fault> faults_;
    std::vector<bool> fired_;
    TimingLog& log_;
    ChipOptions options_;

    LineFormat format_;
    bool break_ = false;
    std::uint8_t latency_ms_ = 16;
    std::uint8_t flow_control_ = 0;
    std::uint8_t xon_ = 0x11, xoff_ = 0x13;
    bool xoff_received_ = false;
    bool dtr_ = false, rts_ = false;
    bool board_dtr_ = false, board_rts_ = false;  // the lines as the board is driven

    std::deque<std::uint8_t> tx_;  // the FIFO; its first byte is on the wire while sending_
    bool sending_ = false;
    double leaves_ = kNever;
    std::deque<WireByte> rx_wire_;
    double rx_free_at_ = 0;
    std::deque<Character> rx_;
    bool overrun_ = false;
    // The line errors of the last character that arrived: they stay in the status bytes
    // until new characters arrive.
    std::uint8_t latched_errors_ = 0;
    bool error_unsent_ = false;  // a character with a line error not yet in a packet
    double last_packet_at_ = 0;
    std::uint8_t last_modem_sent_ = 0;

    std::uint64_t received_ = 0;  // by the board, since the port was opened
    std::uint64_t sent_total_ = 0;
    bool stalled_ = false;
    bool unplugged_ = false;
    bool glitch_at_reset_ = false;  // a line error at the opening, not yet on the line
};

}  // namespace bw::sim::ft232r

#pragma once
// The FT232R's UART side, in front of the simulated board: the vendor requests the driver
// sends, a 128-byte transmit FIFO that drains one byte time after the other at the set baud
// rate, the board's answers coming back on the wire into a 256-byte receive buffer, and the
// bulk IN packets (two status bytes, then received bytes) that leave when the latency timer
// runs out, when a packet is full, or at once when a modem or line status changes.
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
#include "sim/scenario.h"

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
constexpr std::uint8_t kLineParity = 0x04;
constexpr std::uint8_t kLineFraming = 0x08;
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

// The baud rate an FT232R divisor (wValue, wIndex of the request) gives.
double BaudFromDivisor(std::uint16_t value, std::uint16_t index);

class Chip {
  public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    Chip(Board& board, std::vector<Fault> faults, TimingLog& log);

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
    double ByteTimeMs() const;
    double Baud() const { return baud_; }
    std::uint8_t LatencyMs() const { return latency_ms_; }
    std::size_t TxQueued() const { return tx_.size(); }
    bool Dtr() const { return dtr_; }
    bool Rts() const { return rts_; }
    std::uint8_t ModemStatusByte() const;
    std::uint8_t LineStatusByte() const;

  private:
    struct TxByte {
        std::uint8_t value;
        double leaves;  // kNever once the output has stalled
    };
    struct RxByte {
        std::uint8_t value;
        bool framing_error;
    };
    struct WireByte {
        std::uint8_t value;
        double arrives;
    };

    void Depart(double now);
    void SettleBoard(double now);
    void Arrive();
    void Reset(std::uint16_t what, double now);
    void SetLines(std::uint16_t value, double now);
    void SetData(std::uint16_t value, double now);
    void StrikeFaults(double now);
    bool PacketDue(double now) const;

    Board& board_;
    std::vector<Fault> faults_;
    std::vector<bool> fired_;
    TimingLog& log_;

    double baud_ = 9600;
    int data_bits_ = 8;
    bool parity_ = false;
    double stop_bits_ = 1;
    std::uint8_t latency_ms_ = 16;
    std::uint16_t flow_control_ = 0;
    bool dtr_ = false, rts_ = false;

    std::deque<TxByte> tx_;
    double tx_free_at_ = 0;
    std::deque<WireByte> rx_wire_;
    double rx_free_at_ = 0;
    std::deque<RxByte> rx_;
    bool overrun_ = false;
    bool framing_error_next_ = false;
    double last_packet_at_ = 0;
    std::uint8_t last_modem_sent_ = 0;

    std::uint64_t received_ = 0;  // by the board, since the port was opened
    std::uint64_t sent_total_ = 0;
    bool stalled_ = false;
    bool unplugged_ = false;
};

}  // namespace bw::sim::ft232r

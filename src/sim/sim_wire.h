#pragma once
// The serial line between the PC and the board, as one opened device: bytes take their
// wire time in each direction, the board hears each byte when it has left the wire and
// answers from that moment, and the converter's faults strike when the board has received
// a given number of bytes: between two bytes, also inside one write. Everything happens on
// the platform's timeline.

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "sim/model/scenario.h"

namespace bw::sim {

class Board;

// The error number a vanished converter reports (EIO on Linux, access denied on Windows).
constexpr int kVanishedCode = 5;

// What outlives one opening of the converter: whether it is gone, whether its output has
// stopped, and which faults have struck (each strikes once).
struct ConverterState {
    explicit ConverterState(std::size_t faults = 0) : fired(faults, false) {}
    bool unplugged = false;
    bool stalled = false;
    std::vector<bool> fired;
};

// The wire time of one byte: start bit, data bits, parity bit and stop bits.
double ByteTimeMs(const SerialSettings& settings);

class SimLine : public SerialDevice {
  public:
    // `board` and `converter` are null for a port with nothing attached (no echo, no answer,
    // no faults). `on_close` runs once when the device is closed.
    SimLine(Timeline& timeline, const SerialSettings& settings, Board* board,
            ConverterState* converter, std::vector<Fault> faults, std::function<void()> on_close);
    ~SimLine() override;

    void Write(const std::uint8_t* data, std::size_t size) override;
    bool WaitWritten(double slack_ms) override;
    bool OutputPending() override;
    std::size_t InputCount() override;
    std::uint8_t ReadByte() override;
    void PurgeInput() override;
    void SetModemLine(ModemLine line, bool on) override;
    std::uint32_t ModemStatus() override;
    std::uint32_t TakeLineErrors() override;
    void StartWatch(WatchSink sink) override;
    void StopWatch() override;
    void Close() override;

    double ByteTime() const { return byte_ms_; }
    // The converter is taken away while this line is open on it: as at an unplug fault, the
    // watch reports the loss, or (with no watch) the program's next call meets it.
    void Vanish();
    // The PC this line belongs to is going away: the line stays closed and touches neither
    // the board nor the timeline again.
    void Detach();

  private:
    void Enter();  // brings the line up to now; throws when the converter is gone
    bool Vanished() const { return converter_ && converter_->unplugged; }
    bool Pending() const { return !leaving_.empty() || stuck_ > 0; }
    double Now() const { return timeline_.clock().Now(); }
    // Runs the timeline to its next callback, at most to `limit`; false if none was due.
    bool Step(double limit);
    Timeline::Id Schedule(double t, std::function<void()> fn);
    void CancelAll();
    void Leave(std::uint8_t b);
    void StopOutput();
    void Answer(const Bytes& bytes);
    void StrikeFaults(std::uint64_t received);
    void Unplug();
    void Report(const WatchEvent& e);
    void DriveBoard();
    void ReportEcho();

    Timeline& timeline_;
    double byte_ms_;
    std::size_t input_limit_;
    Board* board_;
    ConverterState* converter_;
    std::vector<Fault> faults_;
    std::function<void()> on_close_;
    bool closed_ = false;
    bool detached_ = false;
    bool dtr_ = false, rts_ = false;
    std::uint32_t echo_seen_ = 0;  // the board's echoes as the watch last heard of them
    double tx_free_at_ = 0;
    double rx_free_at_ = 0;
    std::deque<Timeline::Id> leaving_;  // each byte on the wire: when it leaves, in wire order
    std::size_t stuck_ = 0;             // held on the PC's side since the output stalled
    std::uint64_t received_ = 0;
    std::deque<std::uint8_t> input_;
    std::uint32_t line_errors_ = 0;
    WatchSink sink_;
    bool failure_unreported_ = false;
    std::set<Timeline::Id> scheduled_;
};

}  // namespace bw::sim

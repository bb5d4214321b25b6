#include "sim/sim_wire.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/application.h"
#include "sim/model/sim_board.h"

namespace bw::sim {
namespace {

constexpr int kNoInputCode = 1460;  // a read that nothing will ever answer

WatchEvent Event(WatchEvent::Kind kind) {
    WatchEvent e;
    e.kind = kind;
    return e;
}

void ThrowIfHalted() {
    if (Application) Application->ThrowIfHalted();
}

}  // namespace

double ByteTimeMs(const SerialSettings& s) {
    int bits = 1 + s.data_bits + (s.parity ? 1 : 0) + s.stop_bits;
    return bits * 1000.0 / (s.baud > 0 ? s.baud : 9600);
}

SimLine::SimLine(Timeline& timeline, const SerialSettings& settings, Board* board,
                 ConverterState* converter, std::vector<Fault> faults,
                 std::function<void()> on_close)
    : timeline_(timeline),
      byte_ms_(ByteTimeMs(settings)),
      input_limit_(settings.input_queue),
      board_(board),
      converter_(converter),
      faults_(std::move(faults)),
      on_close_(std::move(on_close)) {
    tx_free_at_ = rx_free_at_ = Now();
    if (board_) {
        echo_seen_ = board_->EchoLines();
        DriveBoard();
    }
    StrikeFaults(0);
}

SimLine::~SimLine() {
    Close();
}

void SimLine::Enter() {
    if (detached_) throw DeviceError(kVanishedCode, "the simulated PC has been shut down", true);
    timeline_.RunDue();
    if (Vanished()) throw DeviceError(kVanishedCode, "the converter has been unplugged", true);
}

bool SimLine::Step(double limit) {
    double next = timeline_.NextDue();
    if (next > limit) {
        timeline_.RunUntil(limit);
        return false;
    }
    timeline_.RunUntil(next);
    ThrowIfHalted();
    return true;
}

Timeline::Id SimLine::Schedule(double t, std::function<void()> fn) {
    auto id = std::make_shared<Timeline::Id>(0);
    *id = timeline_.ScheduleAt(t, [this, id, fn = std::move(fn)] {
        scheduled_.erase(*id);
        fn();
    });
    scheduled_.insert(*id);
    return *id;
}

void SimLine::CancelAll() {
    for (Timeline::Id id : scheduled_) timeline_.Cancel(id);
    scheduled_.clear();
    leaving_.clear();
}

// ---- PC to board ---------------------------------------------------------------------------

void SimLine::Write(const std::uint8_t* data, std::size_t size) {
    Enter();
    for (std::size_t i = 0; i < size; ++i) {
        if (converter_ && converter_->stalled) {
            ++stuck_;
            continue;
        }
        // A byte starts when the previous one has left the wire, or now if that is later.
        tx_free_at_ = std::max(tx_free_at_, Now()) + byte_ms_;
        std::uint8_t b = data[i];
        leaving_.push_back(Schedule(tx_free_at_, [this, b] { Leave(b); }));
    }
}

void SimLine::Leave(std::uint8_t b) {
    leaving_.pop_front();
    ++received_;
    if (board_) Answer(board_->Receive(b, Now()));
    StrikeFaults(received_);
}

bool SimLine::OutputPending() {
    Enter();
    return Pending();
}

bool SimLine::WaitWritten(double slack_ms) {
    Enter();
    if (!Pending()) return true;
    double wire = std::max(0.0, tx_free_at_ - Now()) + static_cast<double>(stuck_) * byte_ms_;
    double deadline = Now() + wire + slack_ms;
    while (Pending() && !Vanished() && Step(deadline)) {
    }
    Enter();
    return !Pending();
}

// ---- Board to PC ---------------------------------------------------------------------------

void SimLine::Answer(const Bytes& bytes) {
    if (bytes.empty()) return;
    double t = std::max(Now() + board_->ReplyDelayMs(), rx_free_at_);
    for (std::uint8_t b : bytes) {
        t += byte_ms_;  // each answer byte starts when the previous one has arrived
        Schedule(t, [this, b] {
            if (input_.size() < input_limit_)
                input_.push_back(b);
            else
                line_errors_ |= kLeRxOverflow;
        });
    }
    rx_free_at_ = t;
}

std::size_t SimLine::InputCount() {
    Enter();
    return input_.size();
}

std::uint8_t SimLine::ReadByte() {
    Enter();
    while (input_.empty()) {
        if (timeline_.NextDue() == std::numeric_limits<double>::infinity())
            throw DeviceError(kNoInputCode, "no input will ever arrive");
        Step(std::numeric_limits<double>::infinity());
        Enter();
    }
    std::uint8_t b = input_.front();
    input_.pop_front();
    return b;
}

void SimLine::PurgeInput() {
    if (closed_ || Vanished()) return;
    timeline_.RunDue();
    input_.clear();
}

// ---- Modem lines, line errors and the watch --------------------------------------------------

void SimLine::SetModemLine(ModemLine line, bool on) {
    Enter();
    (line == ModemLine::DTR ? dtr_ : rts_) = on;
    if (board_) DriveBoard();
}

// The board's inputs, and with them its echoes, follow the lines at once or after the board's
// echo delay; the watch hears of an echo when it has changed.
void SimLine::DriveBoard() {
    board_->DriveLines(dtr_, rts_, Now());
    if (board_->EchoDelayMs() > 0)
        Schedule(Now() + board_->EchoDelayMs(), [this] { ReportEcho(); });
    ReportEcho();
}

void SimLine::ReportEcho() {
    board_->Settle(Now());
    const std::uint32_t echo = board_->EchoLines();
    const std::uint32_t changed = echo ^ echo_seen_;
    echo_seen_ = echo;
    if (!changed) return;
    WatchEvent e = Event(WatchEvent::ModemChange);
    e.changed = changed;
    Report(e);
}

std::uint32_t SimLine::ModemStatus() {
    Enter();
    if (!board_) return 0;
    board_->Settle(Now());
    return board_->EchoLines();
}

std::uint32_t SimLine::TakeLineErrors() {
    Enter();
    std::uint32_t errors = line_errors_;
    line_errors_ = 0;
    return errors;
}

void SimLine::StartWatch(WatchSink sink) {
    sink_ = std::move(sink);
    // A fault at the opening struck before anyone watched: the watch meets it first thing.
    if (failure_unreported_) {
        Unplug();
    } else if (line_errors_ != 0) {
        Report(Event(WatchEvent::LineError));
    }
}

void SimLine::StopWatch() {
    sink_ = nullptr;
}

void SimLine::Report(const WatchEvent& e) {
    if (sink_) sink_(e);
}

void SimLine::Close() {
    if (closed_) return;
    closed_ = true;
    CancelAll();
    sink_ = nullptr;
    // Closing the device drops DTR and RTS.
    if (board_) board_->DriveLines(false, false, Now());
    if (on_close_) on_close_();
}

void SimLine::Detach() {
    Close();
    detached_ = true;
    board_ = nullptr;
    converter_ = nullptr;
}

// ---- Faults ----------------------------------------------------------------------------------

void SimLine::StrikeFaults(std::uint64_t received) {
    if (!converter_) return;
    for (std::size_t i = 0; i < faults_.size() && !Vanished(); ++i) {
        if (converter_->fired[i] || faults_[i].after_tx_bytes != received) continue;
        converter_->fired[i] = true;
        switch (faults_[i].kind) {
            case FaultKind::Unplug:
                Unplug();
                break;
            case FaultKind::LineError:
                line_errors_ |= kLeFrame;
                Report(Event(WatchEvent::LineError));
                break;
            case FaultKind::Stall:
                StopOutput();
                break;
        }
    }
}

// The output stops between two bytes, also inside a write: the bytes still on their way stay
// on the PC's side, as pending output that never drains.
void SimLine::StopOutput() {
    converter_->stalled = true;
    for (Timeline::Id id : leaving_) {
        timeline_.Cancel(id);
        scheduled_.erase(id);
    }
    stuck_ += leaving_.size();
    leaving_.clear();
    tx_free_at_ = Now();
}

void SimLine::Vanish() {
    if (closed_ || detached_ || !converter_) return;
    Unplug();
}

void SimLine::Unplug() {
    converter_->unplugged = true;
    // Whatever was still on the wire in either direction is lost.
    CancelAll();
    stuck_ = 0;
    if (!sink_) {
        failure_unreported_ = true;
        return;
    }
    failure_unreported_ = false;
    WatchSink sink = std::move(sink_);
    sink_ = nullptr;  // the watch stops after reporting its failure
    WatchEvent e = Event(WatchEvent::Failure);
    e.code = kVanishedCode;
    e.vanished = true;
    e.text = "the converter has been unplugged";
    sink(e);
}

}  // namespace bw::sim

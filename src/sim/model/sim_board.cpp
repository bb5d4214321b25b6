#include "sim/model/sim_board.h"

#include <algorithm>
#include <limits>

#include "platform/serial_device.h"

namespace bw::sim {
namespace {

constexpr std::size_t kIdFrameRest = 11;     // 0xDF 0xFF 0x00 0x07 and 7 code bytes
constexpr std::size_t kPageFrameRest = 258;  // two address bytes and 256 data bytes
constexpr std::uint8_t kIdHeader[4] = {0xDF, 0xFF, 0x00, 0x07};
constexpr std::size_t kIdLength = 7;
constexpr double kNever = std::numeric_limits<double>::infinity();

// The code a board with "neither" holds: none of the program's candidates.
constexpr std::uint8_t kOtherId[kIdLength] = {0x42, 0x57, 0x53, 0x49, 0x4D, 0x21, 0x5A};

bool Echo(EchoMode mode, bool driving, bool stuck) {
    switch (mode) {
        case EchoMode::Follows:
            return driving;
        case EchoMode::Off:
            return false;
        case EchoMode::On:
            return true;
        case EchoMode::Sticks:
            return stuck;
    }
    return false;
}

}  // namespace

Board::Board(const BoardConfig& config) : config_(config) {
    // An old firmware fills the flash: a page programmed without an erase fails.
    flash_.fill(0x00);
}

Bytes Board::Receive(std::uint8_t b, double now_ms) {
    Settle(now_ms);
    // Held in reset, or running its own program after a reset without the mode input: the
    // byte is lost.
    if (!boot_mode_) return {};
    if (reading_ == Reading::Command) return Command(b);
    if (reading_ == Reading::EraseConfirm) {
        reading_ = Reading::Command;
        if (b == kCmdEraseConfirm)
            StartWork(Work::Erase, config_.erase_ms, now_ms);
        else
            first_status_ |= kStatusEraseError;  // an erase without its confirmation
        return {};
    }
    frame_.push_back(b);
    if (frame_.size() < frame_length_) return {};
    if (reading_ == Reading::IdFrame) CheckId();
    if (reading_ == Reading::PageFrame) ProgramPage(now_ms);
    reading_ = Reading::Command;
    frame_.clear();
    return {};
}

Bytes Board::Command(std::uint8_t b) {
    // The busy flash sequencer leaves the boot code nothing to do but report its status.
    if (Busy() && b != kCmdReadStatus) return {};
    switch (b) {
        case kCmdSync:
            if (sync_seen_) return {};
            sync_seen_ = true;
            return config_.noise_during_sync;
        case kCmdBaud:
            return config_.baud_reply;
        case kCmdClearStatus:
            first_status_ = kStatusReady;
            return {};
        case kCmdReadStatus:
            return Status();
        case kCmdIdCheck:
            reading_ = Reading::IdFrame;
            frame_length_ = kIdFrameRest;
            return {};
        case kCmdErase:
            reading_ = Reading::EraseConfirm;
            return {};
        case kCmdPageProgram:
            reading_ = Reading::PageFrame;
            frame_length_ = kPageFrameRest;
            return {};
        default:
            return {};  // the boot mode ignores bytes it has no command for
    }
}

Bytes Board::Status() {
    ++read_status_count_;
    auto it = config_.status_replies.find(static_cast<std::uint64_t>(read_status_count_));
    if (it != config_.status_replies.end()) return it->second;
    std::uint8_t first = Busy() ? first_status_ & ~kStatusReady : first_status_;
    return {first, id_state_};
}

bool Board::IdMatches(const std::uint8_t* code) const {
    std::uint8_t held[kIdLength];
    switch (config_.id) {
        case BoardId::First:
            std::fill(held, held + kIdLength, 0xFF);
            break;
        case BoardId::Second:
            std::fill(held, held + kIdLength, 0x00);
            break;
        case BoardId::Neither:
            std::copy(kOtherId, kOtherId + kIdLength, held);
            break;
    }
    return std::equal(held, held + kIdLength, code);
}

void Board::CheckId() {
    bool header_ok = std::equal(kIdHeader, kIdHeader + 4, frame_.begin());
    id_state_ = header_ok && IdMatches(frame_.data() + 4) ? kIdMatched : kIdNotMatched;
}

void Board::ProgramPage(double now_ms) {
    std::uint32_t address = (std::uint32_t{frame_[0]} << 8) | (std::uint32_t{frame_[1]} << 16);
    pages_.push_back(address);
    if (address + kPageSize > kFlashSize) {
        first_status_ |= kStatusProgramError;  // no flash at that address
        return;
    }
    busy_page_ = frame_;
    StartWork(Work::Page, config_.page_program_ms, now_ms);
}

void Board::StartWork(Work work, double ms, double now_ms) {
    work_ = work;
    busy_until_ms_ = now_ms + ms;
    if (ms <= 0) FinishWork();
}

void Board::FinishWork() {
    if (work_ == Work::Page) {
        const Bytes& f = busy_page_;
        WritePage((std::uint32_t{f[0]} << 8) | (std::uint32_t{f[1]} << 16), f.data() + 2);
    } else if (work_ == Work::Erase) {
        flash_.fill(0xFF);
        erased_ = true;
    }
    work_ = Work::None;
}

void Board::Settle(double now_ms) {
    // Line changes and the end of the flash's work, in the order they happen.
    for (;;) {
        const double line_at = NextInputChangeMs();
        const double work_at = Busy() ? busy_until_ms_ : kNever;
        if (std::min(line_at, work_at) > now_ms) return;
        if (work_at <= line_at) {
            FinishWork();
        } else {
            const LineChange c = line_changes_.front();
            line_changes_.pop_front();
            SetInputs(c.dtr, c.rts);
        }
    }
}

void Board::WritePage(std::uint32_t address, const std::uint8_t* data) {
    std::uint8_t* page = flash_.data() + address;
    bool was_erased = std::all_of(page, page + kPageSize, [](std::uint8_t v) { return v == 0xFF; });
    // Programming only clears bits; a page must be erased before it is programmed.
    for (std::size_t i = 0; i < kPageSize; ++i) page[i] &= data[i];
    if (!was_erased) first_status_ |= kStatusProgramError;
}

void Board::DriveLines(bool dtr, bool rts, double now_ms) {
    line_changes_.push_back(LineChange{now_ms + config_.echo_delay_ms, dtr, rts});
    Settle(now_ms);
}

double Board::NextInputChangeMs() const {
    return line_changes_.empty() ? kNever : line_changes_.front().at;
}

void Board::SetInputs(bool reset, bool mode) {
    const bool released = reset_in_ && !reset;
    // Lines that change at the same instant: the reset input falls while the mode input is
    // still at its level from before.
    if (released) {
        boot_mode_ = mode_in_;
        Restart();
    }
    if (reset) boot_mode_ = false;
    if (mode) cts_stuck_ = true;
    reset_in_ = reset;
    mode_in_ = mode;
}

void Board::Restart() {
    reading_ = Reading::Command;
    frame_.clear();
    sync_seen_ = false;
    first_status_ = kStatusReady;
    id_state_ = 0;
}

std::uint32_t Board::EchoLines() const {
    std::uint32_t bits = 0;
    if (Echo(config_.dsr, reset_in_, false)) bits |= kDsr;
    if (Echo(config_.cts, mode_in_, cts_stuck_)) bits |= kCts;
    return bits;
}

}  // namespace bw::sim

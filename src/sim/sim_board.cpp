/*
 * Simulates the board's boot mode byte by byte. Receive first settles timed work, then either
 * dispatches a command byte through Command or collects the bytes that command expects: an erase
 * confirmation, an ID frame or a page frame. Timed page programs and erases keep the board busy
 * until busy_until_ms_, and Settle ends them. Error bits gather in first_status_ until a
 * clear-status command, and Status reports them with the ID check's state. DriveLines records the
 * driven lines, and EchoLines derives DSR and CTS from them.
 */
#include "sim/sim_board.h"

#include <algorithm>

#include "platform/serial_device.h"

namespace bw::sim {
namespace {

// The command byte is already taken, so these are the further bytes; CheckId reads the header from
// offset 0 and the code from offset 4.
constexpr std::size_t kIdFrameRest = 11;     // 0xDF 0xFF 0x00 0x07 and 7 code bytes
constexpr std::size_t kPageFrameRest = 258;  // two address bytes and 256 data bytes
constexpr std::uint8_t kIdHeader[4] = {0xDF, 0xFF, 0x00, 0x07};
constexpr std::size_t kIdLength = 7;

// The code a board with "neither" holds: none of the program's candidates.
constexpr std::uint8_t kOtherId[kIdLength] = {0x42, 0x57, 0x53, 0x49, 0x4D, 0x21, 0x5A};

// Level of one echo line: Follows mirrors the driven line, Off and On are fixed, and Sticks
// reports `stuck`, which EchoLines passes as false for DSR, so a sticking DSR never shows.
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

// Drops a half-read frame or a pending erase confirmation, and lets the next sync byte be answered
// again.
void Board::LinkOpened() {
    reading_ = Reading::Command;
    frame_.clear();
    sync_seen_ = false;
}

// Settle runs first, so a page or erase whose time ended before this byte is finished before the
// byte is judged busy or not.
Bytes Board::Receive(std::uint8_t b, double now_ms) {
    Settle(now_ms);
    if (reading_ == Reading::Command) return Command(b);
    // Any byte ends the wait for confirmation. Only 0xD0 while not busy erases: the whole flash
    // becomes 0xFF at once, and erasing_ keeps the board busy for erase_ms, or not at all if
    // erase_ms is 0.
    if (reading_ == Reading::EraseConfirm) {
        reading_ = Reading::Command;
        if (b == kCmdEraseConfirm && !Busy()) {
            flash_.fill(0xFF);
            erased_ = true;
            erasing_ = config_.erase_ms > 0;
            busy_until_ms_ = now_ms + config_.erase_ms;
        } else {
            first_status_ |= kStatusEraseError;  // an erase without its confirmation
        }
        return {};
    }
    // Frame bytes get no reply; once frame_length_ bytes are in, the frame is handled and reading
    // returns to commands.
    frame_.push_back(b);
    if (frame_.size() < frame_length_) return {};
    if (reading_ == Reading::IdFrame) CheckId();
    if (reading_ == Reading::PageFrame) ProgramPage(now_ms);
    reading_ = Reading::Command;
    frame_.clear();
    return {};
}

Bytes Board::Command(std::uint8_t b) {
    switch (b) {
        case kCmdSync:
            // Only the first sync since the link opened answers, with the configured noise; later
            // ones are silent.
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
    // Scripted replies are keyed by the 1-based count of status reads, so key 3 replaces only the
    // third read. Otherwise the ready bit drops while busy, e.g. 0x90 becomes 0x10.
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
    // The first frame byte gives address bits 8-15 and the second gives bits 16-23, so 0x12, 0x03
    // gives 0x031200. Any nonzero second byte lands beyond 0xFFFF and is refused, while 0xFF, 0x00
    // gives 0xFF00, the last page.
    std::uint32_t address = (std::uint32_t{frame_[0]} << 8) | (std::uint32_t{frame_[1]} << 16);
    pages_.push_back(address);
    if (address + kPageSize > kFlashSize || Busy()) {
        // No flash at that address, or the sequencer still busy with the previous page.
        first_status_ |= kStatusProgramError;
        return;
    }
    // Without a program time the page is written at once; otherwise the whole frame is kept, and
    // Settle writes it once busy_until_ms_ is reached.
    if (config_.page_program_ms <= 0) {
        WritePage(address, frame_.data() + 2);
        return;
    }
    Bytes page(frame_.begin(), frame_.end());
    busy_page_ = std::move(page);
    busy_until_ms_ = now_ms + config_.page_program_ms;
}

void Board::Settle(double now_ms) {
    // Before busy_until_ms_ nothing changes; at or after it, the erase ends and a pending page is
    // written from its kept frame.
    if (now_ms < busy_until_ms_) return;
    erasing_ = false;
    if (!busy_page_) return;
    const Bytes& f = *busy_page_;
    WritePage((std::uint32_t{f[0]} << 8) | (std::uint32_t{f[1]} << 16), f.data() + 2);
    busy_page_.reset();
}

void Board::WritePage(std::uint32_t address, const std::uint8_t* data) {
    std::uint8_t* page = flash_.data() + address;
    // Because of the AND, a byte holding 0x00 stays 0x00 whatever is sent. A page not wholly 0xFF
    // beforehand sets the program error even if the result matches the data.
    bool was_erased = std::all_of(page, page + kPageSize, [](std::uint8_t v) { return v == 0xFF; });
    // Programming only clears bits; a page must be erased before it is programmed.
    for (std::size_t i = 0; i < kPageSize; ++i) page[i] &= data[i];
    if (!was_erased) first_status_ |= kStatusProgramError;
}

void Board::DriveLines(bool dtr, bool rts) {
    dtr_ = dtr;
    rts_ = rts;
    // The first high RTS sets cts_stuck_ and nothing here clears it, so a Sticks CTS stays on from
    // then on.
    if (rts) cts_stuck_ = true;
}

std::uint32_t Board::EchoLines() const {
    std::uint32_t bits = 0;
    if (Echo(config_.dsr, dtr_, false)) bits |= kDsr;
    if (Echo(config_.cts, rts_, cts_stuck_)) bits |= kCts;
    return bits;
}

}  // namespace bw::sim

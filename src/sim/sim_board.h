#pragma once
// The board behind the converter: its echo wiring of the modem lines and the
// microcontroller's serial boot mode with a 64 KiB flash. It sees the line byte by byte, as
// each byte arrives, and says what it answers; the wire decides when bytes travel. Times are
// milliseconds on whatever clock its owner runs (virtual in the simulator, the monotonic clock
// in the converter emulator); the board only compares them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/scenario.h"

namespace bw::sim {

constexpr std::size_t kFlashSize = 0x10000;
constexpr std::size_t kPageSize = 256;

// Boot-mode command bytes.
constexpr std::uint8_t kCmdSync = 0x00;
constexpr std::uint8_t kCmdBaud = 0xB0;
constexpr std::uint8_t kCmdClearStatus = 0x50;
constexpr std::uint8_t kCmdReadStatus = 0x70;
constexpr std::uint8_t kCmdIdCheck = 0xF5;
constexpr std::uint8_t kCmdErase = 0xA7;
constexpr std::uint8_t kCmdEraseConfirm = 0xD0;
constexpr std::uint8_t kCmdPageProgram = 0x41;

// Bits of the first status byte.
constexpr std::uint8_t kStatusReady = 0x80;
constexpr std::uint8_t kStatusEraseError = 0x20;
constexpr std::uint8_t kStatusProgramError = 0x10;
// Bits 3 and 2 of the second status byte: the ID check's state.
constexpr std::uint8_t kIdMatched = 0x0C;
constexpr std::uint8_t kIdNotMatched = 0x04;

class Board {
  public:
    explicit Board(const BoardConfig& config);

    // The port was opened: the board's command reader starts afresh.
    void LinkOpened();
    // A byte from the PC has arrived at `now_ms`; returns what the board sends back.
    Bytes Receive(std::uint8_t b, double now_ms);
    // Brings the board up to `now_ms`: a page whose programming time is over is written, an
    // erase whose time is over ends.
    void Settle(double now_ms);
    bool Busy() const { return busy_page_.has_value() || erasing_; }
    bool Erasing() const { return erasing_; }
    double BusyUntilMs() const { return busy_until_ms_; }

    // The converter's output lines drive the board's reset (DTR) and mode (RTS) inputs; the
    // board's echo of them on DSR and CTS settles at once (ModemBits).
    void DriveLines(bool dtr, bool rts);
    std::uint32_t EchoLines() const;

    const std::array<std::uint8_t, kFlashSize>& Flash() const { return flash_; }
    bool Erased() const { return erased_; }
    // Page addresses of every page-program command, in the order received.
    const std::vector<std::uint32_t>& Pages() const { return pages_; }
    int ReadStatusCount() const { return read_status_count_; }
    double ReplyDelayMs() const { return config_.reply_delay_ms; }

  private:
    enum class Reading { Command, EraseConfirm, IdFrame, PageFrame };
    Bytes Command(std::uint8_t b);
    Bytes Status();
    void CheckId();
    void ProgramPage(double now_ms);
    void WritePage(std::uint32_t address, const std::uint8_t* data);
    bool IdMatches(const std::uint8_t* code) const;

    BoardConfig config_;
    std::array<std::uint8_t, kFlashSize> flash_;
    bool erased_ = false;
    std::vector<std::uint32_t> pages_;
    Reading reading_ = Reading::Command;
    Bytes frame_;
    std::size_t frame_length_ = 0;
    std::uint8_t first_status_ = kStatusReady;
    std::uint8_t id_state_ = 0;
    int read_status_count_ = 0;
    // The page being programmed (its address and data), or the erase, until busy_until_ms_.
    std::optional<Bytes> busy_page_;
    bool erasing_ = false;
    double busy_until_ms_ = 0;
    bool sync_seen_ = false;
    bool dtr_ = false, rts_ = false, cts_stuck_ = false;
};

}  // namespace bw::sim

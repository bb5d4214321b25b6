#pragma once
// The board behind the converter: a microcontroller whose reset input is driven by DTR (high
// holds it in reset) and whose mode input is driven by RTS, both wired back as echoes on DSR
// and CTS, with its serial boot mode and a 64 KiB flash. It sees the line byte by byte, as
// each byte arrives, and says what it answers; the wire decides when bytes travel. Times are
// milliseconds on whatever clock its owner runs (virtual in the simulator, the monotonic clock
// in the converter emulator); the board only compares them.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/model/scenario.h"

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
    // What keeps the flash busy: a page being written, or the erase.
    enum class Work { None, Page, Erase };

    explicit Board(const BoardConfig& config);

    // A byte from the PC has arrived at `now_ms`; returns what the board sends back. Outside
    // its boot mode the board takes no byte at all.
    Bytes Receive(std::uint8_t b, double now_ms);
    // Brings the board up to `now_ms`: its inputs follow their lines, and a page or the erase
    // whose time is over is done.
    void Settle(double now_ms);
    bool Busy() const { return work_ != Work::None; }
    Work BusyWith() const { return work_; }
    double BusyUntilMs() const { return busy_until_ms_; }

    // The converter drives DTR and RTS at `now_ms`; the board's reset and mode inputs (and
    // their echoes) follow `echo_delay_ms` later.
    void DriveLines(bool dtr, bool rts, double now_ms);
    // When the inputs next change (infinity once they have followed every change).
    double NextInputChangeMs() const;
    // The echoes on DSR and CTS (ModemBits), as of the last Settle.
    std::uint32_t EchoLines() const;
    // Whether the boot code reads commands: the reset input fell while the mode input was high.
    bool InBootMode() const { return boot_mode_; }

    const std::array<std::uint8_t, kFlashSize>& Flash() const { return flash_; }
    bool Erased() const { return erased_; }
    // Page addresses of every page-program command, in the order received.
    const std::vector<std::uint32_t>& Pages() const { return pages_; }
    int ReadStatusCount() const { return read_status_count_; }
    double ReplyDelayMs() const { return config_.reply_delay_ms; }
    double EchoDelayMs() const { return config_.echo_delay_ms; }

  private:
    enum class Reading { Command, EraseConfirm, IdFrame, PageFrame };
    struct LineChange {
        double at;
        bool dtr, rts;
    };
    Bytes Command(std::uint8_t b);
    Bytes Status();
    void CheckId();
    void ProgramPage(double now_ms);
    void StartWork(Work work, double ms, double now_ms);
    void FinishWork();
    void WritePage(std::uint32_t address, const std::uint8_t* data);
    bool IdMatches(const std::uint8_t* code) const;
    void SetInputs(bool reset, bool mode);
    void Restart();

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
    // The flash's work (and the page it writes) until busy_until_ms_.
    Work work_ = Work::None;
    Bytes busy_page_;
    double busy_until_ms_ = 0;
    bool sync_seen_ = false;
    // The inputs as the board sees them, and the line changes still on their way to them.
    bool reset_in_ = false, mode_in_ = false, cts_stuck_ = false;
    bool boot_mode_ = false;
    std::deque<LineChange> line_changes_;
};

}  // namespace bw::sim

#pragma once
// The board the program flashes, in one place: its flash layout, where its boot code keeps the
// ID code, and the waits its boot code and the operator are given. The S-record reader, the
// page frames, the progress bar and every stage of the run read these figures. Another board
// is another profile. (The simulated board keeps figures of its own, as an independent check.)

#include <cstdint>

namespace bw {

// The waits of a run, in milliseconds, and how often a wait looks.
struct RunWaits {
    // Boot-mode entry: each line change is judged on its echo this long after it.
    std::uint32_t echo_settle = 50;
    std::uint32_t reset_hold = 200;  // reset raised with the mode input ...
    std::uint32_t mode_hold = 200;   // ... and the mode input raised before the reset falls
    // After the run: the board is given this long to leave boot mode before the port closes.
    std::uint32_t mode_release = 200;

    // Link set-up.
    std::uint32_t boot_start = 500;  // after leaving reset, before the boot code listens
    int sync_bytes = 16;
    std::uint32_t sync_gap = 35;
    int echo_wait_limit = 96;  // looks for the baud-rate echo: 97, with 96 waits between
    std::uint32_t echo_wait = 10;
    std::uint32_t connect_shown = 1000;

    // Command transport.
    int drain_wait_limit = 96;  // looks at the output: 97, with 96 waits between
    std::uint32_t drain_wait = 10;
    std::uint32_t status_answer = 50;  // for the two status bytes to arrive
    std::uint32_t answer_look = 1;     // the fast run looks for them this often
    std::uint32_t command_gap = 50;

    // Erase and programming.
    int erase_ticks = 100;
    std::uint32_t erase_tick = 60;
    std::uint32_t page_write = 300;
    std::uint32_t after_page = 50;
    std::uint32_t phase_shown = 1000;

    // The fast run asks a busy board this often, and this long at most.
    std::uint32_t busy_poll = 10;
    std::uint32_t erase_ready_limit = 15000;
    std::uint32_t page_ready_limit = 2000;
};

struct BoardProfile {
    // Flash: pages of page_bytes from an image's base address while the page address stays
    // below the region's bound.
    std::int32_t page_bytes = 256;
    std::int32_t code_pages_below = 0xFFFF;
    std::int32_t data_pages_below = 0x2BFF;
    // A record whose third address character is this digit belongs to the data flash
    // (0x2000-0x2FFF); every other record to the code flash.
    char data_flash_digit = '2';
    int code_image_bytes = 33000;
    int data_image_bytes = 2100;

    // The ID check: the code's address (lowest byte first in the frame), its length and the
    // byte of each candidate code, tried in this order.
    std::uint32_t id_address = 0x00FFDF;
    int id_code_length = 7;
    std::uint8_t first_id_code_byte = 0xFF;
    std::uint8_t second_id_code_byte = 0x00;

    RunWaits waits{};

    // The page-program frame: command, two address bytes, the page's bytes.
    constexpr int PageFrameLength() const { return 3 + page_bytes; }
};

// The LCD board.
inline constexpr BoardProfile kLcdBoard{};

}  // namespace bw

#pragma once
// Runs the real program on a simulated PC with a simulated board, from a scenario, and
// records the event log. Used by brennwerk-sim and by the integration tests.

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/model/scenario.h"
#include "sim/model/scenario_error.h"

namespace bw::sim {

struct RunOptions {
    bool gui = false;       // the window on the real display, dialogs answered by a real click
    bool realtime = false;  // waits and the wire take real time
    // The terminal face (as `brennwerk --text`) written to these streams; `terminal`: the bar
    // is redrawn in place. A scenario whose "args" hold --text runs the same face unseen.
    bool text = false;
    std::ostream* text_out = nullptr;
    std::ostream* text_err = nullptr;
    bool text_terminal = false;
    std::function<int()> text_width = nullptr;  // the terminal's width now (0 or none: unknown)
    bool verbose = false;                       // the lamps' lines too, as -v gives them
    // A real signal taken while the run goes on (its number, 0: none), as the terminal face
    // of `brennwerk-sim --text` meets Ctrl-C.
    std::function<int()> real_interrupt = nullptr;
    // A signal (its number; 0: none) that reaches the terminal face's process at this time,
    // as Ctrl-C (2) or SIGTERM (15) would.
    int interrupt_signal = 0;
    double interrupt_at_ms = 0;
};

// What one board holds at the end of a run.
struct BoardAtEnd {
    std::string port;  // the port it stands behind, as the scenario spells it
    std::array<std::uint8_t, 65536> flash{};
};

struct RunResult {
    std::vector<nlohmann::json> events;       // the event log, in order, "end" last
    std::string end_state;                    // "ended", "idle", "stalled" or "running"
    std::optional<int> exit_code;             // the simulated process's exit code, if it ended
    std::array<std::uint8_t, 65536> flash{};  // the board's flash at the end (the end's "board")
    // Every board port's board (the end's "boards"): those of "ports", then the plugged ones.
    std::vector<BoardAtEnd> boards;
    double end_time_ms = 0;
    std::string usage_error;  // the line a refused "args" option made the program write
    bool board_held = false;  // the board's reset or mode input still high at the end
    // The terminal face's exit status (0, 1 after a failure message, 128 + a signal), when
    // it ran and ended; the log's "exit" stays the program's own, as the real trace's does.
    std::optional<int> terminal_status;
};

// Runs a scenario (throws ScenarioError before anything runs if it is unusable).
// `base_dir` resolves a relative "firmware" path. Each event is also written to `log`
// (one JSON line each) as it happens, when given.
RunResult RunScenario(const nlohmann::json& scenario, const std::string& base_dir,
                      const RunOptions& options = {}, std::ostream* log = nullptr);

}  // namespace bw::sim

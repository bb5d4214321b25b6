#pragma once
// What a programming run is given: its port, its firmware file, its board and its view.

#include <functional>
#include <optional>
#include <string>

#include "core/board_profile.h"
#include "platform/comport.h"
#include "run/outcome.h"
#include "run/run_view.h"

namespace bw {

struct RunRequest {
    SerialPort& port;       // open, with the line settings of the board
    std::string port_name;  // as the operator knows it ("COM5"), for the port's messages
    std::string firmware_path;
    const BoardProfile& board = kLcdBoard;
    RunView& view;
    RunMode mode = RunMode::kNormal;
    // --sha256: the fingerprint the file's bytes must have (lower-case hex), else the run fails
    // in the file stage before the board is touched.
    std::optional<std::string> expected_sha256 = {};
    // Called once, with the outcome as it is settled: before the first message of the run's
    // ending opens, or (without a message) before the run returns.
    std::function<void(const Outcome&)> settled = {};
};

}  // namespace bw

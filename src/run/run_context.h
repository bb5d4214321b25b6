#pragma once
// What the stages of one run share: its collaborators, its buffers and its outcome so far.
// Every stage takes it; nothing of a run lives anywhere else.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/flash_image.h"
#include "run/run_request.h"

namespace bw {

constexpr int kCommandBufferSize = 50;

class RunContext {
  public:
    explicit RunContext(const RunRequest& request);

    SerialPort& port;
    const std::string port_name;
    const std::string firmware_path;
    const std::optional<std::string> expected_sha256;
    const BoardProfile& board;
    const RunWaits& waits;
    RunView& view;
    const RunMode mode;

    Outcome outcome;
    FlashImage image;
    // Command frames and the board's status answers.
    std::array<std::uint8_t, kCommandBufferSize> command{};
    std::vector<std::uint8_t> frame;  // the page-program frame
    // Set by an ending that stops the run at once, without the failure tail.
    bool ended = false;

    bool Fast() const { return mode == RunMode::kFast; }
    // Settles the outcome once (later calls change nothing) and tells the owner.
    void Settle(RunResult result, std::vector<std::string> texts);
    void Settle(RunResult result, std::vector<std::string> texts, double at_ms);
    bool Settled() const { return settled_; }

    // The error report: settles the run as failed with `text`, then a beep and the message.
    void Fail(const std::string& text);
    // A message shown, kept for an ending settled later (a port failure, a cancel).
    void Shown(const std::string& text);
    const std::vector<std::string>& ShownTexts() const { return shown_; }
    double FirstShownMs() const { return first_shown_ms_; }

  private:
    std::function<void(const Outcome&)> on_settled_;
    bool settled_ = false;
    std::vector<std::string> shown_;
    double first_shown_ms_ = -1;
};

}  // namespace bw

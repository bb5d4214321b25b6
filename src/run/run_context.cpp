/*
 * Holds one run's shared state, taken from its request, and settles its outcome once: the first
 * Settle wins and tells the owner's callback, and later calls change nothing.
 */
#include "run/run_context.h"

#include <utility>

#include "platform/waiting.h"

namespace bw {

RunContext::RunContext(const RunRequest& request)
    : port(request.port),
      port_name(request.port_name),
      firmware_path(request.firmware_path),
      expected_sha256(request.expected_sha256),
      board(request.board),
      waits(request.board.waits),
      view(request.view),
      mode(request.mode),
      on_settled_(request.settled) {}

void RunContext::Settle(RunResult result, std::vector<std::string> texts) {
    Settle(result, std::move(texts), NowMs());
}

void RunContext::Settle(RunResult result, std::vector<std::string> texts, double at_ms) {
    // A later Settle, such as ProgramBoard's closing kFailed without texts, returns here, so the
    // first ending stands.
    if (settled_) return;
    settled_ = true;
    outcome.result = result;
    outcome.texts = std::move(texts);
    outcome.settled_ms = at_ms;
    if (on_settled_) on_settled_(outcome);
}

void RunContext::Fail(const std::string& text) {
    // Settling before the message is shown lets the callback run before the error dialog opens.
    Settle(RunResult::kFailed, {text});
    Shown(text);
    view.Beep();
    view.ShowError(text);
}

void RunContext::Shown(const std::string& text) {
    // Only the first message stamps the time; -1 remains when nothing was shown.
    if (shown_.empty()) first_shown_ms_ = NowMs();
    shown_.push_back(text);
}

}  // namespace bw

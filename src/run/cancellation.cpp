/*
 * Forms the line that ends a cancelled run's record: from a signal exit code, from a closed
 * window, or from what the application reports about its halt.
 */
#include "run/cancellation.h"

#include "platform/application.h"

namespace bw {
namespace {

constexpr int kExitBySignal = 128;

const char* SignalName(int signal) {
    switch (signal) {
        case 1:
            return "SIGHUP";
        case 2:
            return "SIGINT";
        case 3:
            return "SIGQUIT";
        case 15:
            return "SIGTERM";
        default:
            return nullptr;
    }
}

}  // namespace

std::string CancellationBySignal(int exit_code) {
    const int signal = exit_code - kExitBySignal;
    const char* name = SignalName(signal);
    // Exit code 130 gives signal 2, "Abgebrochen: Signal SIGINT"; 137 gives unnamed 9,
    // "Abgebrochen: Signal 9".
    return "Abgebrochen: Signal " + (name ? std::string(name) : std::to_string(signal));
}

std::string CancellationByClose() {
    return "Abgebrochen: Fenster geschlossen";
}

std::string CancellationOfHalt() {
    // Without an application object, and for any other halt reason, the line is a bare
    // "Abgebrochen".
    if (Application == nullptr) return "Abgebrochen";
    switch (Application->Halted()) {
        case HaltReason::Terminated:
            return CancellationBySignal(Application->ExitCode());
        case HaltReason::ProcessExit:
            return CancellationByClose();
        default:
            return "Abgebrochen";
    }
}

}  // namespace bw

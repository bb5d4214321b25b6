// Boot-mode entry: DTR drives the board's reset and comes back on DSR, RTS drives its mode
// input and comes back on CTS. Each change is judged on its echo once, a moment after it.

#include "platform/waiting.h"
#include "run/board_stages.h"

namespace bw {
namespace {

constexpr const char* kNoResetOnEcho =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
constexpr const char* kNoResetOffEcho =
    "Keine Rückmeldung vom \"Reset\"-Befehl \"aus\" erhalten!\n\n        Datenübertragung "
    "abgebrochen!";
constexpr const char* kNoModeEcho =
    "Keine Rückmeldung vom \"Mode\"-Befehl erhalten!\n\n        Datenübertragung abgebrochen!";

bool EchoOn(RunContext& run, ModemStatusBits line) {
    WaitMs(run.waits.echo_settle);
    return (run.port.GetModemStatus() & line) != 0;
}

void ClearProgressAndStage(RunContext& run) {
    run.view.SetProgress(0);
    run.view.SetStage("");
}

// A wrong reset echo means the board cannot be driven at all: the run ends here.
bool FailResetEcho(RunContext& run, const char* text) {
    run.Fail(text);
    ClearProgressAndStage(run);
    run.ended = true;
    return false;
}

bool ResetLineOn(RunContext& run) {
    run.port.SetDTR();
    run.view.ShowLampNow(Lamp::kReset);
    const bool echo = EchoOn(run, msDSR);
    run.view.SetLamp(Lamp::kReset, echo);
    if (!echo) return FailResetEcho(run, kNoResetOnEcho);
    run.view.ShowLampNow(Lamp::kReset);
    return true;
}

bool ModeLineOn(RunContext& run) {
    run.port.SetRTS();
    const bool echo = EchoOn(run, msCTS);
    run.view.SetLamp(Lamp::kMode, echo);
    if (!echo) {
        run.Fail(kNoModeEcho);
        ClearProgressAndStage(run);
        return false;
    }
    run.view.ShowLampNow(Lamp::kMode);
    return true;
}

bool ResetLineOff(RunContext& run) {
    run.port.ClearDTR();
    run.view.ShowLampNow(Lamp::kReset);
    const bool echo = EchoOn(run, msDSR);
    run.view.SetLamp(Lamp::kReset, echo);
    if (echo) return FailResetEcho(run, kNoResetOffEcho);
    run.view.ShowLampNow(Lamp::kReset);
    return true;
}

}  // namespace

bool EnterBootMode(RunContext& run) {
    run.outcome.stage = RunStage::kBootMode;
    if (!ResetLineOn(run)) return false;
    WaitMs(run.waits.reset_hold);
    if (!ModeLineOn(run)) return false;
    WaitMs(run.waits.mode_hold);
    return ResetLineOff(run);
}

}  // namespace bw

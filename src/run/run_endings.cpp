/*
 * Drops the mode line and checks its echo, and hands the view back when a run ends.
 */
#include "run/run_endings.h"

#include "platform/waiting.h"

namespace bw {

bool ModeLineOff(RunContext& run) {
    run.port.ClearRTS();
    WaitMs(run.waits.echo_settle);
    // CTS still set means the board kept the mode: the lamp stays on and the release wait is
    // skipped.
    if (run.port.GetModemStatus() & msCTS) {
        run.view.SetLamp(Lamp::kMode, true);
        return true;
    }
    run.view.SetLamp(Lamp::kMode, false);
    run.view.ShowLampNow(Lamp::kMode);
    WaitMs(run.waits.mode_release);
    return false;
}

void FinishRun(RunContext& run, const char* text) {
    run.view.Finish();
    if (text == nullptr) return;
    run.Shown(text);
    run.view.ShowInformation(text);
}

}  // namespace bw

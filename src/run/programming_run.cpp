#include "run/programming_run.h"

#include "platform/exceptions.h"
#include "platform/waiting.h"
#include "run/board_stages.h"
#include "run/cancellation.h"
#include "run/file_stage.h"
#include "run/run_endings.h"
#include "run/run_port_errors.h"

namespace bw {
namespace {

void PrepareView(RunContext& run) {
    run.view.Begin();
    // The fast run takes each status answer as it arrives; a converter that collects input
    // for its latency timer would hold it back.
    if (run.Fast()) run.port.SetLowLatency(true);
}

// The failing step has shown its message already; the tail adds none.
void RunFailureTail(RunContext& run) {
    ModeLineOff(run);
    FinishRun(run);
}

void RunStages(RunContext& run) {
    if (!LoadFirmwareFile(run)) return;
    PrepareView(run);
    if (EnterBootMode(run) && SetUpLink(run) && EraseAndProgramFlash(run)) return;
    if (!run.ended) RunFailureTail(run);
}

}  // namespace

Outcome ProgramBoard(const RunRequest& request) {
    RunContext run(request);
    RunPortErrors port_errors(run);
    try {
        RunStages(run);
    } catch (const EAbort&) {
        // The port failed inside a call; its message was shown when it failed.
        run.outcome.abandoned = true;
        run.Settle(RunResult::kFailed, run.ShownTexts(), run.FirstShownMs());
    } catch (const ProcessHalt&) {
        run.outcome.cancellation = CancellationOfHalt();
        run.Settle(RunResult::kCancelled, run.ShownTexts());
        throw;
    }
    run.Settle(RunResult::kFailed, {});  // an ending without a message
    return run.outcome;
}

}  // namespace bw

/*
 * Makes the real clock, a trace when asked for and a timeline timed by that clock. Run then
 * installs the entry's backends, settles where bench records go, runs the window and lets the
 * caller's ending map the exit code before the trace records it.
 */
#include "app/program_process.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/program_window.h"
#include "options/program_options.h"
#include "platform/platform.h"
#include "record/run_recorder.h"

namespace bw {

ProgramProcess::ProgramProcess() {
    // The clock comes first because the trace and the timeline both take it by reference.
    backends.clock = MakeRealClock();
    trace_ = ProgramTrace::FromEnvironment(*backends.clock);  // only when asked for
    backends.timeline = std::make_unique<Timeline>(*backends.clock);
}

int ProgramProcess::Run(ProgramOptions options, const std::function<int(int)>& ending) {
    InstallPlatform(backends.View());
    if (options.Bench() && !options.log) {
        // A bench keeps its records in the user's state folder unless told otherwise.
        StateLog state = Services().files->StateRunLog();
        // A refusal that the file service already reported is kept; only when it has none is the
        // file itself checked for appending.
        if (state.refusal == WriteRefusal::kNone) state.refusal = CanAppendRecords(state.file);
        if (state.refusal != WriteRefusal::kNone) {
            std::fprintf(stderr, "%s\n", StateLogRefusal(state).c_str());
            return kExitUsage;
        }
        options.log = state.file;
    } else if (options.log) {
        if (const WriteRefusal why = CanAppendRecords(*options.log); why != WriteRefusal::kNone) {
            std::fprintf(stderr, "%s\n", LogFileRefusal(*options.log, why).c_str());
            return kExitUsage;
        }
    }
    int code = RunProgramWindow(options, terminal);
    if (ending) code = ending(code);
    // The trace gets the code after `ending` has mapped it, so it records the process's exit
    // status rather than the window's.
    if (trace_) trace_->Returned(code);
    return code;
}

void ProgramProcess::TraceStopped() {
    if (trace_) trace_->Stopped();
}

}  // namespace bw

#include "app/program_process.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/program_window.h"
#include "options/program_options.h"
#include "platform/platform.h"
#include "record/run_recorder.h"

namespace bw {

ProgramProcess::ProgramProcess() {
    backends.clock = MakeRealClock();
    trace_ = ProgramTrace::FromEnvironment(*backends.clock);  // only when asked for
    backends.timeline = std::make_unique<Timeline>(*backends.clock);
}

int ProgramProcess::Run(ProgramOptions options, const std::function<int(int)>& ending) {
    InstallPlatform(backends.View());
    if (options.Bench() && !options.log) {
        // A bench keeps its records in the user's state folder unless told otherwise.
        options.log = Services().files->StateRunLog();
        if (!options.log) {
            std::fprintf(stderr, "%s\n", StateLogRefusal().c_str());
            return kExitUsage;
        }
    }
    if (options.log && !CanAppendRecords(*options.log)) {
        std::fprintf(stderr, "%s\n", LogFileRefusal(*options.log).c_str());
        return kExitUsage;
    }
    int code = RunProgramWindow(options, terminal);
    if (ending) code = ending(code);
    if (trace_) trace_->Returned(code);
    return code;
}

void ProgramProcess::TraceStopped() {
    if (trace_) trace_->Stopped();
}

}  // namespace bw

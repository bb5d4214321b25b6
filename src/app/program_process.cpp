#include "app/program_process.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/winmain.h"
#include "options/program_options.h"
#include "platform/platform.h"
#include "record/run_recorder.h"

namespace bw {

ProgramProcess::ProgramProcess() {
    backends.clock = MakeRealClock();
    trace_ = ProgramTrace::FromEnvironment(*backends.clock);  // only when asked for
    backends.timeline = std::make_unique<Timeline>(*backends.clock);
}

int ProgramProcess::Run(const std::function<int(int)>& ending) {
    InstallPlatform(backends.View());
    if (BenchAsked() && !LogFile()) {
        // A bench keeps its records in the user's state folder unless told otherwise.
        ProgramOptions options = CurrentOptions();
        options.log = Services().files->StateRunLog();
        if (!options.log) {
            std::fprintf(stderr, "%s\n", StateLogRefusal().c_str());
            return kExitUsage;
        }
        SetCurrentOptions(options);
    }
    if (LogFile() && !CanAppendRecords(*LogFile())) {
        std::fprintf(stderr, "%s\n", LogFileRefusal(*LogFile()).c_str());
        return kExitUsage;
    }
    int code = WinMain();
    if (ending) code = ending(code);
    if (trace_) trace_->Returned(code);
    return code;
}

void ProgramProcess::TraceStopped() {
    if (trace_) trace_->Stopped();
}

}  // namespace bw

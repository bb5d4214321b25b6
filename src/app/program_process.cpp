#include "app/program_process.h"

#include "app/winmain.h"

namespace bw {

ProgramProcess::ProgramProcess() {
    backends.clock = MakeRealClock();
    trace_ = ProgramTrace::FromEnvironment(*backends.clock);  // only when asked for
    backends.timeline = std::make_unique<Timeline>(*backends.clock);
}

int ProgramProcess::Run(const std::function<int(int)>& ending) {
    InstallPlatform(backends.View());
    int code = WinMain();
    if (ending) code = ending(code);
    if (trace_) trace_->Returned(code);
    return code;
}

}  // namespace bw

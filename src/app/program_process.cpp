#include "app/program_process.h"

#include "app/winmain.h"

namespace bw {

ProgramProcess::ProgramProcess() {
    backends.clock = MakeRealClock();
    trace_ = ProgramTrace::FromEnvironment(*backends.clock);  // only when asked for
    backends.timeline = std::make_unique<Timeline>(*backends.clock);
}

int ProgramProcess::Run() {
    InstallPlatform(backends.View());
    const int code = WinMain();
    if (trace_) trace_->Returned(code);
    return code;
}

}  // namespace bw

#include "waiting.h"

#include <algorithm>

#include "application.h"
#include "platform.h"
#include "strands.h"

namespace bw {
namespace {

// The wait of a single run: the timeline's callbacks run on the way (virtual or real time).
void WaitOnClock(double t) {
    Clock* clock = Services().clock;
    Timeline* timeline = Services().timeline;
    if (!clock) return;
    if (timeline)
        timeline->RunUntil(std::max(t, clock->Now()));
    else
        clock->AdvanceTo(t);
}

}  // namespace

double NowMs() {
    const Clock* clock = Services().clock;
    return clock ? clock->Now() : 0;
}

std::uint32_t WholeMsNow() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(NowMs()));
}

void WaitMs(double ms) {
    const Clock* clock = Services().clock;
    WaitUntilMs(clock ? clock->Now() + ms : 0);
}

void WaitUntilMs(double t) {
    if (Application) Application->ThrowIfHalted();
    // While tasks run side by side, the wait goes through their baton.
    Strands* strands = Services().strands;
    if (!strands || !strands->TakeWait(t)) WaitOnClock(t);
    if (Application) Application->ThrowIfHalted();
}

}  // namespace bw

#pragma once
// Time as the program waits on it: the installed clock, with the timeline's callbacks run on
// the way and the turns of tasks that run side by side. A wait ends early, with a throw, when
// the program halts.

#include <cstdint>

namespace bw {

// Milliseconds on the program's clock since its origin, with fractions.
double NowMs();
// The same in whole milliseconds, wrapping after 2^32 as a 32-bit tick count does: for
// intervals measured by subtraction.
std::uint32_t WholeMsNow();
// Waits `ms` milliseconds.
void WaitMs(double ms);
// Waits until the clock reads `t` (NowMs); at once when that has passed.
void WaitUntilMs(double t);

}  // namespace bw

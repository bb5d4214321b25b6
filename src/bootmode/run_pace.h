#pragma once
// The pace of the programming run. The normal run gives the board fixed waits; the fast run
// (`--fast`) asks the board when it is ready instead and leaves out the pauses that wait for
// nothing. Chosen before the run starts; back to the normal run with the bootmode state.

namespace bw {

void SetFastRun(bool on);
bool FastRun();

}  // namespace bw

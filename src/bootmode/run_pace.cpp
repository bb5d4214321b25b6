/*
 * Keeps the run's pace in one file-local flag, false until SetFastRun sets it.
 */
#include "bootmode/run_pace.h"

namespace bw {
namespace {

bool fast_run = false;

}  // namespace

void SetFastRun(bool on) {
    fast_run = on;
}

bool FastRun() {
    return fast_run;
}

}  // namespace bw

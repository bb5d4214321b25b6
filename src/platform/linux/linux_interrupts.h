#pragma once
// Ctrl-C (SIGINT), SIGTERM, SIGHUP (the terminal or the ssh session gone) and SIGQUIT (Ctrl-\)
// taken on a thread of their own, so that the program can close its port (DTR and RTS
// lowered, its lock file removed) before it ends, instead of dying in the middle of a write.

#include <functional>
#include <memory>

#include "platform/interrupt_watch.h"

namespace bw {

// Blocks those four signals in the calling thread (so call it before any other thread
// starts: they inherit the mask) and takes them on a thread of its own: the first calls
// `interrupted` there with its number; a second one ends the process at once, as the
// signal would have without the watch. SIGPIPE is ignored meanwhile: a reader of the output
// that goes away (`brennwerk --text | head`) must not end a run in the middle of the flash.
std::unique_ptr<InterruptWatch> WatchInterrupts(std::function<void(int signal)> interrupted);

}  // namespace bw

#pragma once
// An interrupt from outside (Ctrl-C, SIGTERM, a console closed) taken on a thread of its own,
// so that the program can close its port (DTR and RTS lowered) before it ends, instead of
// dying in the middle of a write. The backends make it (linux/linux_interrupts.h,
// win32/win32_backend.h).

namespace bw {

class InterruptWatch {
  public:
    virtual ~InterruptWatch() = default;
    // The signal taken (SIGINT or SIGTERM by their numbers), 0 while none came.
    virtual int Signal() const = 0;
};

}  // namespace bw

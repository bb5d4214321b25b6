#pragma once
// Bringing an explicit repaint onto the screen while the program takes no messages: a window
// that the window system has not exposed yet is painted only into memory, and what is painted
// may wait in the connection's buffer.

class QWindow;

namespace bw {

// Waits at most `max_ms` until the window system has exposed the window. Meanwhile only the
// window system's own events (mapping, exposure, frame, focus) and Qt's internal timers and
// posted events are handled; the operator's input and close requests stay queued for the
// program's next message step, and so do the program's own timers and posted functions, which
// only its message loop runs. True if exposed.
bool AwaitExposure(QWindow* window, int max_ms);

// Sends what is buffered for the window system and waits until it has been carried out, so a
// repaint is on the screen when this returns. Does nothing where there is no X server.
void SyncWithWindowSystem();

}  // namespace bw

#pragma once
// The peer of a form: a top-level window of fixed size.

#include <functional>
#include <memory>

#include "qt_peers.h"

namespace bw {

std::unique_ptr<QtPeer> MakeFormPeer(std::function<void()> close_requested);

// Before an explicit repaint of a form or of a control on it: the first time after the form
// was shown, waits (bounded) until the window system has put it on the screen.
void AwaitFormOnScreen(QWidget* widget);

}  // namespace bw

#pragma once
// The Win32 backend's message boxes (private to the backend).

#include "win32_api.h"

namespace bw::win32 {

// The control id of the box's text (what the smoke test and the tests read back).
constexpr int kMessageTextId = 100;

// Lets an open message box take its keyboard input (Enter, Escape, Space on OK); true when
// the message was meant for a box and has been handled.
bool DialogMessage(MSG& msg);

}  // namespace bw::win32

#pragma once
// The window framework backend over Qt 6 Widgets. This header is free of Qt: main, the
// simulator and tests create the backend through these factories.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/controls.h"
#include "platform/window_system.h"

namespace bw {

// Nothing when the window can be shown: a display answers (X or Wayland, as Qt would pick
// it), or Qt is told to use a platform that needs none. Otherwise why not, for a German line
// ("DISPLAY \":97\" antwortet nicht"). Starts no Qt.
std::optional<std::string> UnreachableDisplay();

// Creates the process's one QApplication if there is none yet (the factories call it).
void EnsureQtApplication();

std::unique_ptr<WindowSystem> MakeQtWindowSystem();
// Modal message boxes. While one is open, the application's messages go on being handled.
std::unique_ptr<Dialogs> MakeQtDialogs();
// The primary screen's logical density.
std::unique_ptr<Screen> MakeQtScreen();
// The desktop's bell (call on the GUI thread).
std::function<void()> MakeQtBell();

// Writes what the form shows now to a PNG file; false if it has no Qt window or saving fails.
bool SaveWindowScreenshot(const Form& form, const std::string& path);

}  // namespace bw

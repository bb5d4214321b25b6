#pragma once
// The port search and the operator's pick, shown in the window: the port list, the lamps, the
// dialogs and the tone; the window's port opened on the converter's port.

#include <optional>

#include "platform/os_services.h"

namespace bw {

class MainWindow;

// Lists the ports, chooses the converter (the first that passes the window's --serial and
// --port), opens the window's port on it and plays the tone. The facts of the converter whose
// port is open; nothing (after the search's report) when none is.
std::optional<ConverterFacts> SearchAndOpenPort(MainWindow& window);
// Opens the window's port on the entry the operator picked in the port list.
void OpenPickedPort(MainWindow& window);

}  // namespace bw

// Whether Qt's platform plugin will find a display, asked before Qt is started: a display
// that is named but cannot be reached (a session that has logged out, a wrong ":N") makes
// Qt abort the process with lines of its own.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/escaped_text.h"
#include "platform/qt/qt_backend.h"

namespace bw {
namespace {

constexpr std::size_t kShownLength = 40;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A value from the environment as a line may show it: its control characters escaped, not too
// long.
std::string Shown(const std::string& value) {
    std::string shown = EscapeControls(value.substr(0, kShownLength));
    if (value.size() > kShownLength) shown += "...";
    return "\"" + shown + "\"";
}

bool XServerAnswers(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool WaylandAnswers(const std::string& display) {
    const std::string path =
        display[0] == '/' ? display : Variable("XDG_RUNTIME_DIR") + "/" + display;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

}  // namespace

std::optional<std::string> UnreachableDisplay() {
    const std::string platform = Variable("QT_QPA_PLATFORM");
    const bool x_allowed = platform.empty() || platform.find("xcb") != std::string::npos;
    const bool wayland_allowed = platform.empty() || platform.find("wayland") != std::string::npos;
    // offscreen, minimal, vnc, ...: platforms that need no display server.
    if (!x_allowed && !wayland_allowed) return std::nullopt;
    const std::string x = Variable("DISPLAY");
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    if ((x_allowed && !x.empty() && XServerAnswers(x)) ||
        (wayland_allowed && !wayland.empty() && WaylandAnswers(wayland)))
        return std::nullopt;
    if (x.empty() && wayland.empty()) return "DISPLAY und WAYLAND_DISPLAY sind leer";
    std::string why;
    if (!x.empty()) why = "DISPLAY " + Shown(x);
    if (!wayland.empty())
        why += (why.empty() ? "WAYLAND_DISPLAY " : ", WAYLAND_DISPLAY ") + Shown(wayland);
    return why + " antwortet nicht";
}

}  // namespace bw

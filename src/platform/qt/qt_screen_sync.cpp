#include "qt_screen_sync.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <cstdlib>

namespace bw {
namespace {

// Qt holds keys, mouse buttons and the window manager's close request back under this flag
// (they are the operator's input); socket notifiers belong to no window.
constexpr QEventLoop::ProcessEventsFlags kWindowSystemOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;

constexpr unsigned long kPollMs = 1;

}  // namespace

bool AwaitExposure(QWindow* window, int max_ms) {
    if (!window) return false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(kWindowSystemOnly);
        if (window->isExposed()) return true;
        if (waited.elapsed() >= max_ms) return false;
        QThread::msleep(kPollMs);
    }
}

void SyncWithWindowSystem() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    // A request with a reply: the server answers it after everything sent before it.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace bw

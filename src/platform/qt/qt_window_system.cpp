/*
 * Runs Qt's event loop for the framework's message loop and creates the native peers. Pending
 * events are handled at once, or waited for with an upper bound that a single-shot precise timer
 * enforces. A queued empty call wakes the wait from any thread.
 */
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <cmath>

#include "qt_backend.h"
#include "qt_peers.h"

namespace bw {
namespace {

class QtWindowSystem : public WindowSystem {
  public:
    QtWindowSystem() {
        wake_timer_.setSingleShot(true);
        wake_timer_.setTimerType(Qt::PreciseTimer);
    }

    std::unique_ptr<ControlPeer> CreatePeer(ControlKind kind, ControlPeer* parent,
                                            PeerCallbacks callbacks) override {
        auto* parent_peer = dynamic_cast<QtPeer*>(parent);
        // A parent that is null or not a Qt peer gives a top-level widget.
        return MakeQtPeer(kind, parent_peer ? parent_peer->Widget() : nullptr, callbacks);
    }

    void ProcessNativeEvents() override {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void WaitNativeEvents(double max_ms) override {
        // Rounded up so that a fraction of a millisecond still waits: 0.3 becomes 1 ms. Zero or
        // less only handles what is pending.
        int ms = static_cast<int>(std::ceil(max_ms));
        if (ms <= 0) {
            ProcessNativeEvents();
            return;
        }
        // The timer's event ends the wait at the latest after max_ms.
        wake_timer_.start(ms);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Stopped so that, when another event ends the wait first, the pending timer cannot cut
        // the next wait short.
        wake_timer_.stop();
    }

    void Wake() override {
        // Any thread: a queued call is an event, which ends WaitForMoreEvents.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] {}, Qt::QueuedConnection);
    }

  private:
    QTimer wake_timer_;
};

}  // namespace

std::unique_ptr<WindowSystem> MakeQtWindowSystem() {
    EnsureQtApplication();
    return std::make_unique<QtWindowSystem>();
}

bool SaveWindowScreenshot(const Form& form, const std::string& path) {
    auto* peer = dynamic_cast<QtPeer*>(form.Peer());
    if (!peer || !peer->Widget()) return false;
    return peer->Widget()->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace bw

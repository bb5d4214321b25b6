#pragma once
// A fake platform whose windows and dialogs are real Qt ones (offscreen in tests).

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <memory>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_peers.h"
#include "support/fake_platform.h"

namespace bw {

struct QtPlatform : fake::FakePlatform {
    std::unique_ptr<WindowSystem> qt_windows = MakeQtWindowSystem();
    std::unique_ptr<Dialogs> qt_dialogs = MakeQtDialogs();
    QtPlatform() {
        Platform p = Wiring();
        p.windows = qt_windows.get();
        p.dialogs = qt_dialogs.get();
        InstallPlatform(p);
    }
};

inline QWidget* WidgetOf(const Control& c) {
    auto* peer = dynamic_cast<QtPeer*>(c.Peer());
    return peer ? peer->Widget() : nullptr;
}

// Presses OK on the open message box; returns its text ("" if none is open).
inline QString AnswerDialog() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return QString();
    QString text = box->text();
    box->button(QMessageBox::Ok)->click();
    return text;
}

}  // namespace bw

#include <QApplication>
#include <QFont>
#include <QtGlobal>
#include <cstdio>

#include "qt_backend.h"
#include "qt_icon.h"

namespace bw {

namespace {

// Platform plugins without real windows (offscreen, used headless) complain about every
// window-manager request they cannot honour; those notes say nothing about the program.
QtMessageHandler previous_handler = nullptr;

void FilterPluginNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith("This plugin does not support")) return;
    if (type == QtWarningMsg && text.startsWith("QStandardPaths: XDG_RUNTIME_DIR")) return;
    if (previous_handler) {
        previous_handler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

}  // namespace

void EnsureQtApplication() {
    if (QApplication::instance()) return;
    previous_handler = qInstallMessageHandler(FilterPluginNotes);
    // QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "brennwerk";
    static char* argv[] = {name, nullptr};
    // Deliberately never deleted: widgets may outlive any scope that could own it.
    auto* app = new QApplication(argc, argv);
    app->setApplicationName("Brennwerk");
    app->setWindowIcon(BrennwerkIcon());
    // The layout names the fonts of the system it was made on; map them to what is here.
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"});
}

std::function<void()> MakeQtBell() {
    EnsureQtApplication();
    return [] { QApplication::beep(); };
}

}  // namespace bw

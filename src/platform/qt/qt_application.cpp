#include <QApplication>
#include <QFont>
#include <QScreen>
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

// Twice the largest scaling a desktop offers (500 % of 96). A screen that reports more, for
// instance through a mistyped font resolution, would have Qt scale fonts and style metrics
// beyond what it can paint: a crash inside the style at 100000, seconds and hundreds of
// megabytes per dialog well before that.
constexpr int kLargestLogicalDpi = 960;

// The screen's resolution as the widgets meet it: its logical resolution times the scaling Qt
// derives from it (a forced font resolution shows up as that scaling).
double EffectiveDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : 96.0;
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
    if (const double dpi = EffectiveDpi(); dpi > kLargestLogicalDpi) {
        // The scaling is fixed when the application connects to its screens, so it is
        // bounded by starting over with a scale factor that undoes the excess, before any
        // window exists.
        bool set = false;
        double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&set);
        if (!set || factor <= 0) factor = 1.0;
        delete app;
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor * kLargestLogicalDpi / dpi, 'g', 12));
        app = new QApplication(argc, argv);
    }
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

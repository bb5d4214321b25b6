#include <QApplication>
#include <QFont>

#include "qt_backend.h"
#include "qt_icon.h"

namespace bw {

void EnsureQtApplication() {
    if (QApplication::instance()) return;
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

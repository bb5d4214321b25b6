// A mistyped font resolution (QT_FONT_DPI) makes Qt scale every widget by its ratio to 96.
// Each case runs in a fresh process, since the scaling is fixed when the application starts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QScreen>
#include <cstdlib>

#include "platform/qt/qt_backend.h"

namespace bw {
namespace {

double EffectiveDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen->logicalDotsPerInch() * screen->devicePixelRatio();
}

// Starts the application under the given font resolution, paints a titled group box and a
// message box as the window does, and exits 0 when the resolution met stays in bounds.
[[noreturn]] void PaintUnder(const char* font_dpi, double largest_dpi) {
    setenv("QT_FONT_DPI", font_dpi, 1);
    EnsureQtApplication();
    QGroupBox group("Port");
    group.resize(584, 170);
    group.grab();
    QMessageBox box(QMessageBox::Critical, "Fehler", "USB-Port der LCD-Platine nicht gefunden!");
    box.grab();
    std::exit(EffectiveDpi() <= largest_dpi ? 0 : 3);
}

struct DpiCase {
    const char* font_dpi;
    double expected_dpi;
};

class AbsurdFontDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(AbsurdFontDpi, PaintsWithTheResolutionBounded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DpiCase c = GetParam();
    EXPECT_EXIT(PaintUnder(c.font_dpi, c.expected_dpi), ::testing::ExitedWithCode(0), "");
}

// Resolutions a real desktop has keep their scaling; beyond twice the largest desktop scaling
// (500 %) the resolution is bounded instead of crashing in the style's painting.
INSTANTIATE_TEST_SUITE_P(Qt, AbsurdFontDpi,
                         ::testing::Values(DpiCase{"96", 96}, DpiCase{"480", 480},
                                           DpiCase{"2000", 960}, DpiCase{"100000", 960}));

}  // namespace
}  // namespace bw

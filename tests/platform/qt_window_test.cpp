/*
 * Builds the main window's controls on real Qt widgets and checks what reaches those widgets:
 * outer size against screen density, window flags, colours, fonts, the range of the progress bar,
 * geometry relative to the parent, and which events reach the handlers. WidgetOf gets from a
 * control to its Qt widget through its peer. Each test processes messages after Show so that Qt
 * applies the geometry before anything is measured.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <ostream>

#include "platform/application.h"
#include "qt_test_support.h"

namespace bw {
namespace {

// Screen density in ppi and the outer width and height expected for it.
struct SizeCase {
    int ppi;
    int width, height;
};

// Lets gtest name a failing case by its density alone.
std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.ppi << " ppi";
}

class QtWindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(QtWindowSize, OuterSizeFollowsTheDensity) {
    QtPlatform platform;
    platform.screen.ppi = GetParam().ppi;
    MessageLoop app;
    Form form("MainForm");
    // The main window's rule: 584 by 170 at 96 ppi, scaled in single precision, truncated.
    const float f = static_cast<float>(form.PixelsPerInch()) * (1.0f / 96.0f);
    // Example: at 120 ppi f is 1.25, which gives 730 and 212.5, cut to 212. At 72 ppi f is 0.75,
    // which gives 438 and 127.5, cut to 127.
    form.SetOuterSize(static_cast<int>(584 * f), static_cast<int>(170 * f));
    form.Show();
    app.ProcessMessages();
    QWidget* w = WidgetOf(form);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frameGeometry().size(), QSize(GetParam().width, GetParam().height));
    EXPECT_EQ(form.Width(), GetParam().width);
    EXPECT_EQ(form.Height(), GetParam().height);
    // Equal minimum and maximum sizes are what make the frame unresizable.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());  // fixed size: the operator cannot resize
}

INSTANTIATE_TEST_SUITE_P(Densities, QtWindowSize,
                         ::testing::Values(SizeCase{72, 438, 127}, SizeCase{96, 584, 170},
                                           SizeCase{120, 730, 212}, SizeCase{144, 876, 255},
                                           SizeCase{192, 1168, 340}));

// The group box is declared after the form so that the form already exists when the box takes
// &form as its parent.
class QtControls : public ::testing::Test {
  protected:
    QtPlatform platform;
    MessageLoop app;
    Form form{"MainForm"};
    GroupBox box{"GroupBox4", &form};
};

TEST_F(QtControls, FormHasFixedBorderMinimiseAndNoMaximise) {
    Qt::WindowFlags flags = WidgetOf(form)->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(WidgetOf(form)->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(WidgetOf(form)->windowIcon().isNull());
}

// Centred within the screen's available area, with 1 pixel of tolerance for halving odd sizes.
TEST_F(QtControls, FirstShowCentresTheWindow) {
    form.SetOuterSize(584, 170);
    form.Show();
    app.ProcessMessages();
    QRect area = WidgetOf(form)->screen()->availableGeometry();
    QRect frame = WidgetOf(form)->frameGeometry();
    EXPECT_NEAR(frame.center().x(), area.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), area.center().y(), 1);
}

// clGreen arrives as (0,128,0) and clLime as (0,255,0). The font height of -16 comes out as a
// pixel size of 16, and the colour stays the same when the panel is disabled.
TEST_F(QtControls, PanelShowsItsColourBevelAndBoldCaption) {
    Panel panel("ResetPanel", &box);
    panel.SetFont(FontSpec{"Arial", -16, true});
    panel.SetCaption("Reset");
    panel.SetColor(clGreen);
    auto* label = qobject_cast<QLabel*>(WidgetOf(panel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Reset");
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_EQ(label->frameStyle(), QFrame::Panel | QFrame::Sunken);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    panel.SetColor(clLime);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 255, 0));
    panel.SetEnabled(false);
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::Window), QColor(0, 255, 0));
}

TEST_F(QtControls, ProgressBarRunsFrom0To100WithoutText) {
    ProgressBar bar("ProgressBar", &box);
    bar.SetPosition(42);
    auto* w = qobject_cast<QProgressBar*>(WidgetOf(bar));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minimum(), 0);
    EXPECT_EQ(w->maximum(), 100);
    EXPECT_EQ(w->value(), 42);
    EXPECT_FALSE(w->isTextVisible());
}

// SetItemIndex from code raises no OnChange; only the activated signal, which an operator's pick
// emits, counts as a change and moves ItemIndex.
TEST_F(QtControls, ComboBoxRaisesChangeOnlyForTheOperator) {
    ComboBox combo("ComboBox", &box);
    int changes = 0;
    combo.OnChange = [&](EventSource*) { ++changes; };
    combo.AddItem("COM1");
    combo.AddItem("COM5");
    combo.SetItemIndex(1);
    auto* w = qobject_cast<QComboBox*>(WidgetOf(combo));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isEditable());
    EXPECT_EQ(w->count(), 2);
    EXPECT_EQ(w->currentText(), "COM5");
    EXPECT_EQ(changes, 0);
    emit w->activated(0);  // what Qt emits when the operator picks the first entry
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
}

// The second click, made after SetEnabled(false), does not reach OnClick, so the count stays 1.
TEST_F(QtControls, ButtonClickReachesTheHandlerUnlessDisabled) {
    Button button("SuchenButton", &box);
    button.SetCaption("suchen");
    int clicks = 0;
    button.OnClick = [&](EventSource*) { ++clicks; };
    auto* w = qobject_cast<QPushButton*>(WidgetOf(button));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text(), "suchen");
    w->click();
    button.SetEnabled(false);
    w->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
}

// The bounds go unchanged into the widget geometry, relative to the parent box; at the offscreen
// density of 96 no scaling applies.
TEST_F(QtControls, ChildrenSitAtScaledLayoutPositions) {
    TextLabel label("statusLabel", &box);
    box.SetBounds(376, 24, 177, 89);
    label.SetBounds(8, 64, 329, 18);
    EXPECT_EQ(WidgetOf(box)->geometry(), QRect(376, 24, 177, 89));
    EXPECT_EQ(WidgetOf(label)->geometry(), QRect(8, 64, 329, 18));
    EXPECT_EQ(WidgetOf(label)->parentWidget(), WidgetOf(box));
}

TEST_F(QtControls, CloseBoxAsksTheFormAndEndsTheLoop) {
    struct MainForm : Form {
        explicit MainForm(MessageLoop*) : Form("MainForm") {}
    };
    MainForm* main = nullptr;
    // CreateForm fills in the pointer, and the unique_ptr then owns the form for the rest of the
    // test.
    app.CreateForm(main);
    std::unique_ptr<MainForm> owner(main);
    bool asked = false;
    main->OnCloseQuery = [&](EventSource*, bool&) { asked = true; };
    main->Show();
    app.ProcessMessages();
    // Closing the widget asks OnCloseQuery, hides the form and terminates the loop, since nothing
    // here vetoes the close.
    WidgetOf(*main)->close();  // what the close box does
    EXPECT_TRUE(asked);
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(app.Terminated());
}

// Only checks that a non-empty image file was written to the build directory; its content is for a
// person to look at.
TEST_F(QtControls, ScreenshotOfTheWindow) {
    // The main window's layout, to look at the rendering.
    form.SetCaption("Brennwerk v7.3");
    form.SetOuterSize(584, 170);
    const FontSpec arial{"Arial", -16, false};
    GroupBox status("GroupBox3", &form);
    status.SetBounds(16, 24, 345, 89);
    status.SetCaption("Status");
    status.SetFont(arial);
    ProgressBar bar("ProgressBar", &status);
    bar.SetBounds(8, 32, 169, 25);
    bar.SetPosition(60);
    TextLabel label("statusLabel", &status);
    label.SetBounds(8, 64, 329, 18);
    label.SetCaption("Programmieren Code-Flash");
    Panel reset("ResetPanel", &status);
    reset.SetBounds(184, 32, 73, 25);
    reset.SetFont(FontSpec{"Arial", -16, true});
    reset.SetCaption("Reset");
    reset.SetColor(clLime);
    Panel mode("ModePanel", &status);
    mode.SetBounds(264, 32, 73, 25);
    mode.SetFont(FontSpec{"Arial", -16, true});
    mode.SetCaption("P-Mode");
    mode.SetColor(clGreen);
    box.SetBounds(376, 24, 177, 89);
    box.SetCaption("Port");
    box.SetFont(arial);
    ComboBox combo("ComboBox", &box);
    combo.SetBounds(16, 24, 137, 26);
    combo.AddItem("COM5");
    combo.SetItemIndex(0);
    Button button("SuchenButton", &box);
    button.SetBounds(16, 56, 137, 25);
    button.SetCaption("suchen");
    form.Show();
    app.ProcessMessages();
    std::string path = BW_BINARY_DIR "/brennwerk-window.png";
    EXPECT_TRUE(SaveWindowScreenshot(form, path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

// Under the offscreen platform the Qt screen reports 96 ppi, the density used by the other tests
// in this file.
TEST(QtScreen, ReportsTheLogicalDensity) {
    auto screen = MakeQtScreen();
    EXPECT_EQ(screen->PixelsPerInch(), 96);  // offscreen reports 96
}

}  // namespace
}  // namespace bw

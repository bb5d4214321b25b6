/*
 * Tests controls against a spy window system. Every control creates its peer through SpyWindows,
 * whose SpyPeer records as text what reaches the native side, while the recording observer logs
 * what the application sets. Bounds and fonts are laid out at 96 ppi and scaled to the form's
 * density on their way to the peer, also when the density changes later. The tests also cover the
 * first show, clicks, tab stops and close queries.
 */
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

// Records what reaches a native peer.
class SpyPeer : public ControlPeer {
  public:
    // Keeps a reference to the caller's vector, which must outlive the peer; SpyWindows passes its
    // own calls member.
    explicit SpyPeer(std::vector<std::string>& out) : out_(out) {}
    void SetBounds(const PixelRect& r) override {
        out_.push_back("bounds " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                       std::to_string(r.width) + "," + std::to_string(r.height));
    }
    void SetFont(const FontSpec& f) override {
        out_.push_back("font " + f.name + " " + std::to_string(f.height) + (f.bold ? " bold" : ""));
    }
    void SetText(const std::string& t) override { out_.push_back("text " + t); }
    void Center() override { out_.push_back("center"); }
    void SetOuterSize(int width, int height) override {
        out_.push_back("outer " + std::to_string(width) + "x" + std::to_string(height));
    }
    void SetVisible(bool on) override { out_.push_back(on ? "show" : "hide"); }

  private:
    std::vector<std::string>& out_;
};

class SpyWindows : public fake::NullWindowSystem {
  public:
    std::unique_ptr<ControlPeer> CreatePeer(ControlKind kind, ControlPeer* parent,
                                            PeerCallbacks callbacks) override {
        // The base's CreatePeer still runs and its result is dropped; the tests read spy.created,
        // a member of the base, to reach each peer's callbacks.
        NullWindowSystem::CreatePeer(kind, parent, callbacks);
        return std::make_unique<SpyPeer>(calls);
    }
    std::vector<std::string> calls;
};

class ControlsTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    SpyWindows spy;
    MessageLoop app;
    ControlsTest() {
        // Takes the fake platform's wiring as it is and swaps only the window system for the spy
        // before installing it.
        Platform p = platform.Wiring();
        p.windows = &spy;
        InstallPlatform(p);
    }
};

TEST_F(ControlsTest, EverySetIsLoggedAlsoWhenUnchanged) {
    Form form("MainForm");
    TextLabel label("statusLabel", &form);
    Panel panel("ResetPanel", &form);
    ProgressBar bar("ProgressBar", &form);
    fake::RecordingObserver log;
    label.SetCaption("Connect");
    label.SetCaption("Connect");
    panel.SetColor(clGreen);
    panel.SetColor(clGreen);
    // Colours are logged as six hex digits: clGreen as 008000 and clLime as 00FF00.
    panel.SetColor(clLime);
    bar.SetPosition(40);
    bar.SetPosition(40);
    // Positions are clamped to 0..100, so 250 is logged as 100 and -3 as 0.
    bar.SetPosition(250);
    bar.SetPosition(-3);
    panel.SetEnabled(false);
    panel.SetEnabled(false);
    panel.SetCaption("Reset");  // a panel's caption is not a stage text
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "label statusLabel=Connect", "label statusLabel=Connect",
                  "panel ResetPanel=008000", "panel ResetPanel=008000", "panel ResetPanel=00FF00",
                  "progress ProgressBar=40", "progress ProgressBar=40", "progress ProgressBar=100",
                  "progress ProgressBar=0", "enabled ResetPanel=0", "enabled ResetPanel=0"}));
    EXPECT_EQ(label.Caption(), "Connect");
    EXPECT_EQ(panel.Color(), clLime);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_FALSE(panel.Enabled());
}

struct ScaleCase {
    int ppi;
    const char* bounds;
    const char* font;
};

std::ostream& operator<<(std::ostream& os, const ScaleCase& c) {
    return os << c.ppi << " ppi";
}

class ControlScaling : public ControlsTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ControlScaling, PositionsAndFontsFollowTheFormsDensity) {
    // The density is set before the form is built, and the form takes it up.
    platform.screen.ppi = GetParam().ppi;
    Form form("MainForm");
    EXPECT_EQ(form.PixelsPerInch(), GetParam().ppi);
    GroupBox box("GroupBox3", &form);
    box.SetFont(FontSpec{"Arial", -16, false});
    // Cleared after the group box's own calls, so only the panel's font and bounds remain.
    spy.calls.clear();
    Panel panel("ResetPanel", &box);  // takes its parent's font
    panel.SetBounds(184, 32, 73, 25);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{GetParam().font, GetParam().bounds}));
    EXPECT_EQ(panel.LayoutBounds().left, 184);
    EXPECT_EQ(panel.Font().height, -16);
}

// Bounds and font heights scale by ppi/96, rounded to nearest. At 120, 184 becomes 230, 73*1.25 =
// 91.25 becomes 91, and -16 becomes -20. At 144, 73*1.5 = 109.5 becomes 110. At 72, 73*0.75 =
// 54.75 becomes 55.
INSTANTIATE_TEST_SUITE_P(Densities, ControlScaling,
                         ::testing::Values(ScaleCase{96, "bounds 184,32,73,25", "font Arial -16"},
                                           ScaleCase{120, "bounds 230,40,91,31", "font Arial -20"},
                                           ScaleCase{144, "bounds 276,48,110,38", "font Arial -24"},
                                           ScaleCase{72, "bounds 138,24,55,19", "font Arial -12"}));

// A form moved onto a screen of another density scales itself as it was scaled at start-up:
// its outer size (factor in single precision, truncated), its controls and their fonts.
TEST_F(ControlsTest, ANewDensityScalesTheFormAsAtStartUp) {
    Form form("MainForm");
    GroupBox box("GroupBox3", &form);
    box.SetFont(FontSpec{"Arial", -16, false});
    box.SetBounds(16, 24, 345, 89);
    Panel panel("ResetPanel", &box);
    panel.SetBounds(184, 32, 73, 25);
    // The outer size is given at 96 ppi, and the form keeps it for later rescaling.
    form.SetOuterSizeAt96(584, 170);
    EXPECT_EQ(form.Width(), 584);
    spy.calls.clear();
    ASSERT_FALSE(spy.created.empty());
    // created[0] is the form's peer, the first one made; calling its density_changed callback acts
    // as the native side reporting a new density.
    spy.created[0].callbacks.density_changed(144);
    EXPECT_EQ(form.PixelsPerInch(), 144);
    // At 144 the box's 345x89 becomes 518x134 (517.5 and 133.5 rounded up) at 24,36, and the outer
    // size becomes 584*1.5 = 876 by 170*1.5 = 255; the form's own font is rescaled last.
    EXPECT_EQ(spy.calls,
              (std::vector<std::string>{"font Arial -24", "bounds 24,36,518,134",  // the group box
                                        "font Arial -24", "bounds 276,48,110,38",  // its panel
                                        "font MS Sans Serif -17", "outer 876x255"}));
    EXPECT_EQ(form.Width(), 876);
    EXPECT_EQ(form.Height(), 255);
    EXPECT_EQ(panel.LayoutBounds().left, 184);  // the layout itself stays at 96 ppi

    spy.calls.clear();
    spy.created[0].callbacks.density_changed(144);  // the same density: nothing to do
    spy.created[0].callbacks.density_changed(0);    // none at all: likewise
    EXPECT_TRUE(spy.calls.empty());

    // Scaling back to 96 brings back the start-up outer size exactly.
    form.ChangeDensity(96);
    EXPECT_EQ(form.Width(), 584);
    EXPECT_EQ(form.Height(), 170);
}

TEST_F(ControlsTest, FirstShowCentresTheFormAndIsLogged) {
    Form form("MainForm");
    form.SetCaption("Brennwerk v7.3");
    form.SetOuterSize(584, 170);
    fake::RecordingObserver log;
    spy.calls.clear();
    // Only the first Show centres the form; showing it again after hiding does not centre it a
    // second time.
    form.Show();
    form.SetVisible(false);
    form.Show();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"center", "show", "hide", "show"}));
    // Each window line gives the caption, the outer size and the visibility.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"window Brennwerk v7.3 584x170 visible",
                                                   "window Brennwerk v7.3 584x170 hidden",
                                                   "window Brennwerk v7.3 584x170 visible"}));
}

TEST_F(ControlsTest, ButtonClickIsIgnoredWhileDisabled) {
    Form form("MainForm");
    Button button("SuchenButton", &form);
    int clicks = 0;
    button.OnClick = [&](EventSource* sender) {
        EXPECT_EQ(sender, &button);
        ++clicks;
    };
    // While enabled, the handler runs with the button as sender; once disabled, Click does
    // nothing.
    button.Click();
    button.SetEnabled(false);
    button.Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ButtonClickRunsThroughTheGuard) {
    Form form("MainForm");
    Button button("SuchenButton", &form);
    button.OnClick = [](EventSource*) { throw Exception("Fehlschlag"); };
    // The guard catches the handler's exception inside Click and shows it with the full stop
    // added.
    EXPECT_NO_THROW(button.Click());
    ASSERT_EQ(platform.dialogs.shown.size(), 1u);
    EXPECT_EQ(platform.dialogs.shown[0].text, "Fehlschlag.");
}

TEST_F(ControlsTest, NativeInputReachesTheControls) {
    Form form("MainForm");
    Button button("SuchenButton", &form);
    int clicks = 0;
    button.OnClick = [&](EventSource*) { ++clicks; };
    // Peers are created in order: index 0 for the form, 1 for the button.
    ASSERT_EQ(spy.created.size(), 2u);
    // Calling the peer's clicked callback acts as a native click and reaches OnClick.
    spy.created[1].callbacks.clicked();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, NoControlIsATabStop) {
    Form form("MainForm");
    ComboBox combo("ComboBox", &form);
    Button button("SuchenButton", &form);
    EXPECT_FALSE(combo.TabStop());
    EXPECT_FALSE(button.TabStop());
}

TEST_F(ControlsTest, RefusedCloseKeepsTheFormOpen) {
    Form form("MainForm");
    form.Show();
    // Setting can_close to false keeps the form visible, and so does a handler that throws; only
    // with no handler does Close hide the form.
    form.OnCloseQuery = [](EventSource*, bool& can_close) { can_close = false; };
    form.Close();
    EXPECT_TRUE(form.Visible());
    form.OnCloseQuery = [](EventSource*, bool&) { throw Exception("nein"); };
    form.Close();
    EXPECT_TRUE(form.Visible());
    form.OnCloseQuery = nullptr;
    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(app.Terminated());  // not the main form
}

}  // namespace
}  // namespace bw

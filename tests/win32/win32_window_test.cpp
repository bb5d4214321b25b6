// The window framework on Win32: the program's window with its native controls, operator
// input, and the modal message box that keeps the application's events running.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/win32/win32_backend.h"
#include "support/fake_platform.h"
#include "support_win32.h"
#include "window/main_form.h"

namespace bw {
namespace {

// The fake platform with the Win32 window framework, screen, version resource and process.
class Win32Window : public ::testing::Test {
  protected:
    // The Win32 parts replace the fake's entries in the wiring before InstallPlatform runs. The
    // message loop is made only afterwards, so the loop and every form a test creates run on the
    // installed wiring, and Application points at this test's loop.
    void SetUp() override {
        platform.windows = windows.get();
        platform.dialogs = dialogs.get();
        platform.screen = screen.get();
        platform.version = version.get();
        platform.process = process.get();
        InstallPlatform(platform);
        app = std::make_unique<MessageLoop>();
        Application = app.get();
    }
    // MainForm is a global that CreateForm fills; deleting it and setting it to null before the
    // loop goes keeps one test's form from reaching the next test.
    void TearDown() override {
        delete MainForm;
        MainForm = nullptr;
        app.reset();
    }
    // CreateForm fills the global MainForm, so a test holds at most one main form and TearDown
    // frees it.
    MainWindow* MakeMainForm() {
        app->CreateForm(MainForm);
        return MainForm;
    }
    // Operator actions run while a modal box is open, from the application's own loop.
    void WhileBoxOpen(std::function<void(void* box)> act) {
        // The task runs later, from the loop that MessageDlg keeps turning, so it must own a copy
        // of act. A retry is a new posted task, not a nested call on the stack.
        app->PostAsync([this, act] {
            void* box = wintest::FindMessageBox();
            if (!box) return WhileBoxOpen(act);  // not shown yet: look again
            act(box);
        });
    }

    fake::FakePlatform fake;
    // Members are initialized in declaration order, so fake already exists when its wiring is
    // copied here.
    Platform platform = fake.Wiring();
    std::unique_ptr<WindowSystem> windows = MakeWin32WindowSystem();
    std::unique_ptr<Dialogs> dialogs = MakeWin32Dialogs();
    std::unique_ptr<Screen> screen = MakeWin32Screen();
    std::unique_ptr<VersionInfo> version = MakeWin32VersionInfo();
    std::unique_ptr<ProcessControl> process = MakeWin32Process();
    std::unique_ptr<MessageLoop> app;
};

TEST_F(Win32Window, TheCaptionShowsTheVersionOfTheExecutablesResource) {
    MainWindow* form = MakeMainForm();
    // The version text must be on the form's caption and on its native window alike.
    EXPECT_EQ(form->Caption(), "Brennwerk v7.3");
    EXPECT_EQ(wintest::WindowText(NativeWindowOf(*form)), "Brennwerk v7.3");
}

TEST_F(Win32Window, TheFormIsCreatedHiddenWithAFixedSingleBorder) {
    void* hwnd = NativeWindowOf(*MakeMainForm());
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(wintest::Visible(hwnd));
    EXPECT_FALSE(wintest::Resizable(hwnd));
    EXPECT_FALSE(wintest::Maximizable(hwnd));
    EXPECT_TRUE(wintest::Minimizable(hwnd));
    EXPECT_TRUE(wintest::HasSystemMenu(hwnd));
}

TEST_F(Win32Window, TheOuterSizeFollowsThePixelsPerInchAndTheFirstShowCentres) {
    MainWindow* form = MakeMainForm();
    void* hwnd = NativeWindowOf(*form);
    const int ppi = screen->PixelsPerInch();
    wintest::Rect r = wintest::WindowRect(hwnd);
    // The outer size is 584 by 170 scaled by the screen's pixels per inch and truncated: at 144
    // ppi, 584*144/96 = 876 and 170*144/96 = 255.
    EXPECT_EQ(r.width, 584 * ppi / 96);
    EXPECT_EQ(r.height, 170 * ppi / 96);
    form->Show();
    EXPECT_TRUE(wintest::Visible(hwnd));
    r = wintest::WindowRect(hwnd);
    const wintest::Rect area = wintest::WorkArea();
    // Centring halves the free space, so a tolerance of one pixel absorbs its rounding.
    EXPECT_NEAR(r.left, area.left + (area.width - r.width) / 2, 1);
    EXPECT_NEAR(r.top, area.top + (area.height - r.height) / 2, 1);
}

// The program declares itself aware of each screen's own density; moved onto a screen of
// another density, the window scales its controls, their fonts and its outer size to it by
// the rule it followed at start-up, and takes the place the system suggests.
TEST_F(Win32Window, OnAScreenOfAnotherDensityTheWindowIsScaledAsAtStartUp) {
    EXPECT_NE(wintest::OwnManifest().find(">PerMonitorV2"), std::string::npos);
    MainWindow* form = MakeMainForm();
    void* hwnd = NativeWindowOf(*form);
    const int start_ppi = screen->PixelsPerInch();
    const wintest::Rect start = wintest::WindowRect(hwnd);
    const wintest::Rect start_button = wintest::WindowRect(NativeWindowOf(*form->search_button));
    const struct {
        int ppi;
        int width, height;                // 584 by 170 at 96 ppi, truncated
        int button_width, button_height;  // 137 by 25 at 96 ppi, rounded
    } kCases[] = {{144, 876, 255, 206, 38}, {120, 730, 212, 171, 31}, {72, 438, 127, 103, 19}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.ppi);
        // The suggested rectangle gives only the place: its 700 by 300 matches no expected size,
        // so width and height must come from scaling and not from the suggestion.
        wintest::SendDensityChange(hwnd, c.ppi, {40, 30, 700, 300});
        EXPECT_EQ(form->PixelsPerInch(), c.ppi);
        const wintest::Rect r = wintest::WindowRect(hwnd);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.left, 40);
        EXPECT_EQ(r.top, 30);
        const wintest::Rect button = wintest::WindowRect(NativeWindowOf(*form->search_button));
        EXPECT_EQ(button.width, c.button_width);
        EXPECT_EQ(button.height, c.button_height);
    }
    // Back on the first screen: the sizes of the start.
    wintest::SendDensityChange(hwnd, start_ppi, {start.left, start.top, start.width, start.height});
    const wintest::Rect r = wintest::WindowRect(hwnd);
    EXPECT_EQ(r.width, start.width);
    EXPECT_EQ(r.height, start.height);
    const wintest::Rect button = wintest::WindowRect(NativeWindowOf(*form->search_button));
    EXPECT_EQ(button.width, start_button.width);
    EXPECT_EQ(button.height, start_button.height);
}

TEST_F(Win32Window, ControlsAreNativeAndNoneIsATabStop) {
    MainWindow* form = MakeMainForm();
    struct Expected {
        Control* control;
        const char* cls;
    };
    const std::vector<Expected> expected = {
        {form->heading, "Static"},
        {form->status_box, "Button"},
        {form->progress_bar, "msctls_progress32"},
        {form->status_text, "Static"},
        {form->reset_lamp, "BrennwerkPanel"},
        {form->mode_lamp, "BrennwerkPanel"},
        {form->port_box, "Button"},
        {form->port_list, "ComboBox"},
        {form->search_button, "Button"},
    };
    // Each control needs a native window of the listed class, and none may take focus by Tab; the
    // control's name labels any failure.
    for (const Expected& e : expected) {
        void* hwnd = NativeWindowOf(*e.control);
        ASSERT_NE(hwnd, nullptr) << e.control->Name();
        EXPECT_EQ(wintest::ClassName(hwnd), e.cls) << e.control->Name();
        EXPECT_FALSE(wintest::TabStop(hwnd)) << e.control->Name();
    }
    EXPECT_EQ(wintest::WindowText(NativeWindowOf(*form->status_box)), "Status");
    EXPECT_EQ(wintest::WindowText(NativeWindowOf(*form->search_button)), "suchen");
    EXPECT_EQ(wintest::WindowText(NativeWindowOf(*form->mode_lamp)), "P-Mode");
}

TEST_F(Win32Window, StateChangesReachTheNativeControls) {
    MainWindow* form = MakeMainForm();
    form->progress_bar->SetPosition(42);
    EXPECT_EQ(wintest::ProgressPosition(NativeWindowOf(*form->progress_bar)), 42);
    form->status_text->SetCaption("Connect");
    EXPECT_EQ(wintest::WindowText(NativeWindowOf(*form->status_text)), "Connect");
    form->search_button->SetEnabled(false);
    EXPECT_FALSE(wintest::Enabled(NativeWindowOf(*form->search_button)));
    void* combo = NativeWindowOf(*form->port_list);
    form->port_list->AddItem("COM1");
    form->port_list->AddItem("COM5");
    EXPECT_EQ(wintest::ComboCount(combo), 2);
    // Adding items selects none, so the selection reads -1 until SetItemIndex is called.
    EXPECT_EQ(wintest::ComboSelection(combo), -1);
    form->port_list->SetItemIndex(1);
    EXPECT_EQ(wintest::ComboSelection(combo), 1);
    EXPECT_EQ(wintest::ComboEntry(combo, 1), "COM5");
    form->port_list->ClearItems();
    EXPECT_EQ(wintest::ComboCount(combo), 0);
    // These last calls only have to complete on a shown form; nothing is checked after them.
    form->reset_lamp->SetColor(clLime);
    form->Show();
    form->reset_lamp->Repaint();
    form->SetFocus();
}

TEST_F(Win32Window, OperatorInputReachesTheHandlers) {
    // A plain Form with its own controls, not the main form, so the handlers can be set freely.
    Form form("Form");
    GroupBox box("Box", &form);
    Button button("Button", &box);
    ComboBox combo("Combo", &box);
    int clicks = 0;
    std::vector<int> picks;
    bool close_asked = false;
    button.OnClick = [&](EventSource*) { ++clicks; };
    combo.OnChange = [&](EventSource*) { picks.push_back(combo.ItemIndex()); };
    // The handler leaves the close flag as it received it, and the form is then expected to be
    // hidden.
    form.OnCloseQuery = [&](EventSource*, bool&) { close_asked = true; };
    box.SetBounds(8, 8, 200, 100);
    button.SetBounds(10, 20, 80, 25);
    combo.SetBounds(10, 50, 80, 26);
    combo.AddItem("COM1");
    combo.AddItem("COM5");
    form.SetOuterSize(300, 200);
    form.Show();
    // Input goes to the native windows, so each count shows that the message reached the control's
    // handler.
    wintest::Click(NativeWindowOf(button));
    wintest::Pick(NativeWindowOf(combo), 1);
    wintest::RequestClose(NativeWindowOf(form));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(picks, std::vector<int>{1});
    EXPECT_TRUE(close_asked);
    EXPECT_FALSE(form.Visible());
    button.SetEnabled(false);
    wintest::Click(NativeWindowOf(button));
    EXPECT_EQ(clicks, 1);  // a disabled button takes no click
}

TEST_F(Win32Window, TheMessageBoxShowsCaptionIconTextAndOneOkButton) {
    std::string caption, text;
    bool error_icon = false;
    int buttons = 0;
    // The actions are queued before MessageDlg blocks. They run from the loop the box keeps
    // turning and close it with OK, which is why MessageDlg returns mrOk.
    WhileBoxOpen([&](void* box) {
        caption = wintest::WindowText(box);
        text = wintest::MessageText(box);
        error_icon = wintest::ShowsErrorIcon(box);
        buttons = wintest::ButtonCount(box);
        wintest::PressOk(box);
    });
    const std::string message = "ComPortError:  COM5 !\n\nDer Port kann nicht geöffnet werden.";
    EXPECT_EQ(MessageDlg(message, mtError, mbOK, 0), mrOk);
    EXPECT_EQ(caption, "Fehler");
    EXPECT_EQ(text, message);
    EXPECT_TRUE(error_icon);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(wintest::FindMessageBox(), nullptr);
}

TEST_F(Win32Window, PostedEventsAndTimersRunWhileTheBoxIsOpen) {
    std::vector<std::string> order;
    Timer timer("Timer");
    timer.SetInterval(20);
    timer.OnTimer = [&](EventSource*) {
        // The box is closed from inside its own loop, once the timer has ticked there.
        order.push_back("tick");
        // Turning the timer off before closing the box keeps a second tick from running after the
        // box is gone.
        timer.SetEnabled(false);
        wintest::PressOk(wintest::FindMessageBox());
    };
    timer.SetEnabled(true);
    // The posted task is already queued when the box opens, while the timer first fires after 20
    // ms, so "posted" comes before "tick".
    WhileBoxOpen([&](void*) { order.push_back("posted"); });
    MessageDlg("Programmierung erfolgreich beendet!", mtInformation, mbOK, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "tick"}));
}

TEST_F(Win32Window, CloseAllEndsAnOpenBox) {
    // CloseAll ends the box without OK being pressed, and MessageDlg must still return.
    WhileBoxOpen([&](void*) { dialogs->CloseAll(); });
    MessageDlg("Flash in Bearbeitung!", mtError, mbOK, 0);
    EXPECT_EQ(wintest::FindMessageBox(), nullptr);
}

TEST(Win32Screen, ReportsThePixelsPerInch) {
    // Only a lower bound is checked, because the real value comes from the machine's screen.
    EXPECT_GE(MakeWin32Screen()->PixelsPerInch(), 72);
}

}  // namespace
}  // namespace bw

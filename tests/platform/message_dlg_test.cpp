/*
 * Checks MessageDlg against a fake platform: the dialog type picks a kind and a German caption,
 * the text passes unchanged, one log line is recorded, and the loop's modal depth is 1 while the
 * dialog is open and 0 after. A halt requested while the dialog is open unwinds the dispatched
 * handler after it closes, and once halted MessageDlg throws ProcessHalt without showing or
 * logging anything.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/application.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

class MessageDlgTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
};

struct DlgCase {
    DialogType type;
    DialogKind kind;
    const char* caption;
    const char* logged;
};

std::ostream& operator<<(std::ostream& os, const DlgCase& c) {
    return os << c.caption;
}

class MessageDlgCaptions : public MessageDlgTest, public ::testing::WithParamInterface<DlgCase> {};

TEST_P(MessageDlgCaptions, ShowsTheTextUnderTheTypesCaption) {
    const DlgCase& c = GetParam();
    int depth_while_open = -1;
    // while_open runs during the fake's display, so it samples the depth at that moment; -1 shows
    // it never ran.
    platform.dialogs.while_open = [&](const auto&) { depth_while_open = app.ModalDepth(); };
    EXPECT_EQ(MessageDlg("  Zeile 1\n\nZeile 2", c.type, mbOK, 0), mrOk);
    ASSERT_EQ(platform.dialogs.shown.size(), 1u);
    EXPECT_EQ(platform.dialogs.shown[0].kind, c.kind);
    EXPECT_EQ(platform.dialogs.shown[0].caption, c.caption);
    EXPECT_EQ(platform.dialogs.shown[0].text, "  Zeile 1\n\nZeile 2");
    EXPECT_EQ(log.lines, (std::vector<std::string>{c.logged}));
    EXPECT_EQ(depth_while_open, 1);
    EXPECT_EQ(app.ModalDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageDlgCaptions,
    ::testing::Values(DlgCase{mtError, DialogKind::Error, "Fehler",
                              "dialog error Fehler:   Zeile 1\n\nZeile 2"},
                      DlgCase{mtInformation, DialogKind::Information, "Information",
                              "dialog information Information:   Zeile 1\n\nZeile 2"}));

TEST_F(MessageDlgTest, ButtonSetHoldsOnlyOk) {
    EXPECT_EQ(mbOK, 4);
}

TEST_F(MessageDlgTest, HaltWhileOpenUnwindsAfterTheDialog) {
    bool after = false;
    // Halting inside the open dialog makes MessageDlg throw once it returns; Dispatch contains the
    // unwinding, so the line after the call never runs.
    platform.dialogs.while_open = [&](const auto&) { app.Halt(HaltReason::SimulationEnd); };
    app.Dispatch([&] {
        MessageDlg("x", mtError, mbOK, 0);
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(app.Halted(), HaltReason::SimulationEnd);
}

TEST_F(MessageDlgTest, NoDialogOnceHalted) {
    app.Halt(HaltReason::SimulationEnd);
    EXPECT_THROW(MessageDlg("x", mtError, mbOK, 0), ProcessHalt);
    EXPECT_TRUE(platform.dialogs.shown.empty());
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace bw

/*
 * Checks the message loop's exception guard. Handlers run through Dispatch or Post, and what they
 * throw is caught there instead of escaping. EAbort is swallowed with no dialog and no log line.
 * An Exception, a standard exception or any other thrown value leads to one exception dialog
 * captioned with the application's title, which the recording observer logs. The tests also follow
 * HandlerDepth and ModalDepth through nested handlers and an open modal dialog.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

class GuardTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
    // The exception dialog's caption is expected to show this title.
    GuardTest() { app.Title = "Brennwerk"; }
};

TEST_F(GuardTest, SilentAbortLeavesNoTrace) {
    app.Dispatch([] { throw EAbort(); });
    EXPECT_TRUE(platform.dialogs.shown.empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(app.HandlerDepth(), 0);
}

struct FullStopCase {
    std::string thrown;
    std::string shown;
};

// Lets gtest print a case as its thrown text in failure messages.
std::ostream& operator<<(std::ostream& os, const FullStopCase& c) {
    return os << '"' << c.thrown << '"';
}

class FullStopRule : public GuardTest, public ::testing::WithParamInterface<FullStopCase> {};

TEST_P(FullStopRule, OtherExceptionIsShownInTheApplicationsBox) {
    app.Dispatch([] { throw Exception(GetParam().thrown); });
    ASSERT_EQ(platform.dialogs.shown.size(), 1u);
    EXPECT_EQ(platform.dialogs.shown[0].kind, DialogKind::Exception);
    EXPECT_EQ(platform.dialogs.shown[0].caption, "Brennwerk");
    EXPECT_EQ(platform.dialogs.shown[0].text, GetParam().shown);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"dialog exception Brennwerk: " + GetParam().shown}));
}

// The full-stop rule: a period is added after letters (including non-ASCII ones such as ö),
// digits, '?' and '/', but not after '.', '!' or '-', and an empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, FullStopRule,
    ::testing::Values(FullStopCase{"Zugriff verweigert", "Zugriff verweigert."},
                      FullStopCase{"Fertig.", "Fertig."}, FullStopCase{"Warum?", "Warum?."},
                      FullStopCase{"Ende!", "Ende!"}, FullStopCase{"Wert -", "Wert -"},
                      FullStopCase{"Pfad /", "Pfad /."}, FullStopCase{"Wert 7", "Wert 7."},
                      FullStopCase{"Größe", "Größe."}, FullStopCase{"", ""}));

TEST_F(GuardTest, StandardAndForeignExceptionsAreShownToo) {
    app.Dispatch([] { throw std::runtime_error("kaputt"); });
    // A thrown int carries no text, so its dialog's text is empty.
    app.Dispatch([] { throw 42; });
    ASSERT_EQ(platform.dialogs.shown.size(), 2u);
    EXPECT_EQ(platform.dialogs.shown[0].text, "kaputt.");
    EXPECT_EQ(platform.dialogs.shown[1].text, "");
}

TEST_F(GuardTest, LoopGoesOnAfterAnException) {
    std::vector<std::string> ran;
    app.Post([&] {
        ran.push_back("first");
        throw Exception("boom");
    });
    app.Post([&] { ran.push_back("second"); });
    app.ProcessMessages();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(platform.dialogs.shown.size(), 1u);
}

TEST_F(GuardTest, ExceptionWhileAModalDialogIsOpenGetsItsOwnBox) {
    int depth_inside = -1;
    // Runs while each dialog is shown; only the error dialog reacts, by posting a failing event
    // and processing it while the dialog is open.
    platform.dialogs.while_open = [&](const fake::RecordingDialogs::Shown& d) {
        if (d.kind != DialogKind::Error) return;
        // An event handed over while the error dialog is open fails.
        app.Post([&] {
            depth_inside = app.ModalDepth();
            throw Exception("Leitungsfehler");
        });
        app.ProcessMessages();
    };
    app.Dispatch([] { MessageDlg("Port nicht gefunden", mtError, mbOK, 0); });
    ASSERT_EQ(platform.dialogs.shown.size(), 2u);
    EXPECT_EQ(platform.dialogs.shown[0].caption, "Fehler");
    EXPECT_EQ(platform.dialogs.shown[1].kind, DialogKind::Exception);
    EXPECT_EQ(platform.dialogs.shown[1].text, "Leitungsfehler.");
    // While the error dialog was open the modal depth was 1; it drops back to 0 once the dialog
    // has closed.
    EXPECT_EQ(depth_inside, 1);
    EXPECT_EQ(app.ModalDepth(), 0);
}

TEST_F(GuardTest, HandlerDepthCountsNestedHandlers) {
    int inner = 0;
    app.Dispatch([&] { app.Dispatch([&] { inner = app.HandlerDepth(); }); });
    // Two nested Dispatch calls give a depth of 2, and the depth returns to 0 when both have
    // ended.
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(app.HandlerDepth(), 0);
}

}  // namespace
}  // namespace bw

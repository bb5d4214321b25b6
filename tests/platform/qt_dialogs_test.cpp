/*
 * Runs the program's message boxes as real Qt dialogs under a virtual clock, with a timeline
 * callback standing in for the operator who presses OK. Each test checks what the box showed and
 * what happened to the loop once it closed. MessageDlg blocks until its box is answered, so every
 * answer has to be scheduled on the timeline before the call.
 */
#include <gtest/gtest.h>

#include "platform/application.h"
#include "qt_test_support.h"

namespace bw {
namespace {

// Members are built in declaration order, so the Qt platform exists before the observer and the
// loop, and is destroyed after them.
class QtDialogsTest : public ::testing::Test {
  protected:
    QtPlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
    QStringList answered;

    QtDialogsTest() { app.Title = "Brennwerk"; }
    // The operator answers every dialog 10 ms (virtual) after it opens.
    void AnswerEvery10Ms() {
        // Reschedules itself after every answer, so it keeps answering every 10 ms for the whole
        // test; only non-empty texts, meaning a box was open, are recorded.
        platform.timeline.ScheduleAt(platform.clock->Now() + 10, [this] {
            QString text = AnswerDialog();
            if (!text.isEmpty()) answered << text;
            AnswerEvery10Ms();
        });
    }
};

TEST_F(QtDialogsTest, ErrorDialogWaitsForOk) {
    AnswerEvery10Ms();
    EXPECT_EQ(MessageDlg("Port nicht gefunden!", mtError, mbOK, 0), mrOk);
    EXPECT_EQ(answered, QStringList{"Port nicht gefunden!"});
    // The dialog held the caller until the first answer at virtual time 10, so exactly 10 ms
    // passed.
    EXPECT_EQ(platform.clock->Now(), 10);
    EXPECT_EQ(app.ModalDepth(), 0);
}

TEST_F(QtDialogsTest, BoxHasTheKindsIconAndOneOkButton) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString title;
    // At time 5 the box is inspected while it is still modal, and is then answered so that
    // MessageDlg can return.
    platform.timeline.ScheduleAt(5, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        title = box->windowTitle();
        AnswerDialog();
    });
    MessageDlg("Programmierung erfolgreich beendet!", mtInformation, mbOK, 0);
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(title, "Information");
}

TEST_F(QtDialogsTest, EventsAndExceptionsWhileADialogIsOpen) {
    AnswerEvery10Ms();
    bool ran = false;
    // The posted task throws while the first dialog is open; its box opens on top of it and is
    // answered at 10, before "Erster" at 20. The exception's text arrives with a full stop added.
    platform.timeline.ScheduleAt(3, [&] {
        app.PostAsync([&] {
            ran = true;
            throw Exception("Leitungsfehler");
        });
    });
    MessageDlg("Erster", mtError, mbOK, 0);
    EXPECT_TRUE(ran);
    // The exception's box opened over the first dialog and was answered first.
    EXPECT_EQ(answered, (QStringList{"Leitungsfehler.", "Erster"}));
}

TEST_F(QtDialogsTest, ExitWhileADialogIsOpenClosesItAndUnwinds) {
    // Ending the process from inside the loop halts it, so the code after MessageDlg never runs
    // and no modal widget is left.
    platform.timeline.ScheduleAt(5, [&] { app.PostAsync([this] { app.EndProcess(0); }); });
    bool after = false;
    app.Dispatch([&] {
        MessageDlg("Offen", mtError, mbOK, 0);
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(app.Halted(), HaltReason::ProcessExit);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace bw

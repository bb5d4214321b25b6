/*
 * Thin wrappers over the platform's bell and modal message dialogs, plus the window's three
 * indicators; ReportError pairs them, beeping before the dialog, which waits for OK.
 */
#include "window/feedback.h"

#include "platform/alerts.h"
#include "window/main_form.h"

namespace bw {

void EnableIndicators(MainWindow& form, bool enable) {
    form.reset_lamp->SetEnabled(enable);
    form.mode_lamp->SetEnabled(enable);
    form.progress_bar->SetEnabled(enable);
}

void Beep() {
    RingBell();
}

void ShowErrorDialog(const std::string& text) {
    MessageDlg(text, mtError, mbOK, 0);
}

void ReportError(const std::string& text) {
    Beep();
    ShowErrorDialog(text);
}

void ShowInformation(const std::string& text) {
    MessageDlg(text, mtInformation, mbOK, 0);
}

}  // namespace bw

#include "window/feedback.h"

#include "platform/system_api.h"
#include "window/main_form.h"

namespace bw {

void EnableIndicators(TMainForm& form, bool enable) {
    form.ResetPanel->SetEnabled(enable);
    form.ModePanel->SetEnabled(enable);
    form.ProgressBar->SetEnabled(enable);
}

void Beep() {
    sys::MessageBeep(0);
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

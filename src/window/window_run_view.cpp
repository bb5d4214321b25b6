#include "window/window_run_view.h"

#include "platform/application.h"
#include "window/feedback.h"

namespace bw {

void WindowRunView::Begin() {
    form_.Repaint();
    EnableIndicators(form_, false);
    form_.ComboBox->SetEnabled(false);
    form_.ProgressBar->SetPosition(0);
    form_.statusLabel->SetCaption("");
}

void WindowRunView::SetStage(const std::string& text) {
    form_.statusLabel->SetCaption(text);
}

void WindowRunView::RepaintStage() {
    form_.statusLabel->Repaint();
}

void WindowRunView::SetProgress(int position) {
    form_.ProgressBar->SetPosition(position);
}

void WindowRunView::SetLamp(Lamp lamp, bool on) {
    Panel(lamp).SetColor(on ? Signal(lamp).ColorOn : Signal(lamp).ColorOff);
}

void WindowRunView::RepaintLamp(Lamp lamp) {
    Panel(lamp).Repaint();
}

void WindowRunView::TakeMessages() {
    Application->ProcessMessages();
}

void WindowRunView::TakeFocus() {
    form_.SetFocus();
}

void WindowRunView::Beep() {
    bw::Beep();
}

void WindowRunView::ShowError(const std::string& text) {
    ShowErrorDialog(text);
}

void WindowRunView::ShowInformation(const std::string& text) {
    bw::ShowInformation(text);
}

void WindowRunView::Finish() {
    EnableIndicators(form_, true);
    form_.ComboBox->SetEnabled(true);
}

TPanel& WindowRunView::Panel(Lamp lamp) const {
    return lamp == Lamp::kReset ? *form_.ResetPanel : *form_.ModePanel;
}

TComSignal& WindowRunView::Signal(Lamp lamp) const {
    return lamp == Lamp::kReset ? *form_.ResetComSignal : *form_.ModeComSignal;
}

}  // namespace bw

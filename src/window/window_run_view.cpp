/*
 * Adapts a run's view calls to the single window. Begin locks the indicators and port list and
 * clears progress and stage, and Finish unlocks them. The lamp calls colour the window's panels
 * with their echo components' on and off colours.
 */
#include "window/window_run_view.h"

#include "platform/application.h"
#include "window/feedback.h"

namespace bw {

void WindowRunView::Begin() {
    form_.Repaint();
    EnableIndicators(form_, false);
    form_.port_list->SetEnabled(false);
    form_.progress_bar->SetPosition(0);
    form_.status_text->SetCaption("");
}

void WindowRunView::SetStage(const std::string& text) {
    form_.status_text->SetCaption(text);
}

void WindowRunView::ShowStageNow() {
    form_.status_text->Repaint();
}

void WindowRunView::SetProgress(int position) {
    form_.progress_bar->SetPosition(position);
}

void WindowRunView::SetLamp(Lamp lamp, bool on) {
    // Lamp::kReset picks reset_lamp with reset_echo's colours; any other lamp picks mode_lamp with
    // mode_echo's.
    LampPanel(lamp).SetColor(on ? Signal(lamp).ColorOn : Signal(lamp).ColorOff);
}

void WindowRunView::ShowLampNow(Lamp lamp) {
    LampPanel(lamp).Repaint();
}

void WindowRunView::BetweenSteps() {
    // Pumps the message queue between run steps, so the window repaints and handles events while
    // the run holds the thread.
    Application->ProcessMessages();
}

void WindowRunView::ComeToFront() {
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
    form_.port_list->SetEnabled(true);
}

Panel& WindowRunView::LampPanel(Lamp lamp) const {
    return lamp == Lamp::kReset ? *form_.reset_lamp : *form_.mode_lamp;
}

EchoLamp& WindowRunView::Signal(Lamp lamp) const {
    return lamp == Lamp::kReset ? *form_.reset_echo : *form_.mode_echo;
}

}  // namespace bw

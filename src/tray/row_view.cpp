/*
 * Hands every change the run makes to its view to the GUI thread, where the row's controls live;
 * errors and information alike become the row's stage text.
 */
#include "tray/row_view.h"

#include "platform/application.h"
#include "window/feedback.h"

namespace bw {

// With no application, or when the caller is already on the GUI thread, fn runs at once; otherwise
// it goes to Application->Post.
void OnGuiThread(std::function<void()> fn) {
    if (Application == nullptr || Application->OnGuiThread()) {
        fn();
        return;
    }
    Application->Post(std::move(fn));
}

void RowView::Begin() {
    OnGuiThread([this] {
        row_.SetProgress(0);
        row_.SetStage("");
    });
}

void RowView::SetStage(const std::string& text) {
    OnGuiThread([this, text] { row_.SetStage(text); });
}

void RowView::RepaintStage() {
    OnGuiThread([this] { row_.RepaintStage(); });
}

void RowView::SetProgress(int position) {
    OnGuiThread([this, position] { row_.SetProgress(position); });
}

void RowView::SetLamp(Lamp lamp, bool on) {
    OnGuiThread([this, lamp, on] { row_.SetLamp(lamp, on); });
}

void RowView::Beep() {
    OnGuiThread([] { bw::Beep(); });
}

void RowView::ShowError(const std::string& text) {
    OnGuiThread([this, text] { row_.SetStage(text); });
}

void RowView::ShowInformation(const std::string& text) {
    OnGuiThread([this, text] { row_.SetStage(text); });
}

}  // namespace bw

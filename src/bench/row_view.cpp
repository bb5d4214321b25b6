#include "bench/row_view.h"

#include "platform/alerts.h"
#include "platform/application.h"
#include "platform/waiting.h"

namespace bw {

void OnGuiThread(std::function<void()> fn) {
    if (Application == nullptr || Application->OnGuiThread()) {
        fn();
        return;
    }
    Application->Post(std::move(fn));
}

void RowView::Tick() {
    row_.SetElapsed(NowMs() - started_ms_);
}

void RowView::Begin() {
    OnGuiThread([this] {
        row_.SetProgress(0);
        row_.SetStage("");
        Tick();
    });
}

void RowView::SetStage(const std::string& text) {
    OnGuiThread([this, text] {
        row_.SetStage(text);
        Tick();
    });
}

void RowView::ShowStageNow() {
    OnGuiThread([this] { row_.ShowStageNow(); });
}

void RowView::SetProgress(int position) {
    OnGuiThread([this, position] {
        row_.SetProgress(position);
        Tick();
    });
}

void RowView::SetLamp(Lamp lamp, bool on) {
    OnGuiThread([this, lamp, on] { row_.SetLamp(lamp, on); });
}

void RowView::Beep() {
    OnGuiThread([] { RingBell(); });
}

// The row's outcome says the failure, once, when the run has ended (a terminal's pipe would
// otherwise get it twice: as a stage and as the outcome).
void RowView::ShowError(const std::string& /*text*/) {}

void RowView::ShowInformation(const std::string& text) {
    OnGuiThread([this, text] { row_.SetStage(text); });
}

}  // namespace bw

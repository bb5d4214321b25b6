#pragma once
// A run's view in a bench: its row. Nothing modal: what a single run says in a message box,
// the row shows, with the beep on a failure. The run calls it from its own task; every change
// is handed to the GUI thread, where the row's controls live.

#include <string>
#include <vector>

#include "run/run_view.h"
#include "tray/tray_row.h"

namespace bw {

class RowView : public RunView {
  public:
    explicit RowView(TrayRow& row) : row_(row) {}

    void Begin() override;
    void SetStage(const std::string& text) override;
    void RepaintStage() override;
    void SetProgress(int position) override;
    void SetLamp(Lamp lamp, bool on) override;
    void RepaintLamp(Lamp) override {}
    // The GUI thread's message loop turns while the runs go on: nothing to take here.
    void TakeMessages() override {}
    void TakeFocus() override {}
    void Beep() override;
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void Finish() override {}

  private:
    TrayRow& row_;
};

// Runs `fn` on the GUI thread (at once when called there) and returns when it has run.
void OnGuiThread(std::function<void()> fn);

}  // namespace bw

#pragma once
// A run's view in a bench: its row. Nothing modal: what a single run says in a message box,
// the row shows, with the beep on a failure. The run calls it from its own task; every change
// is handed to the GUI thread, where the row lives.

#include <string>
#include <vector>

#include "bench/bench_face.h"
#include "bench/port_events.h"
#include "run/run_view.h"

namespace bw {

class RowView : public RunView {
  public:
    RowView(BenchRow& row, PortEvents& port_events) : row_(row), port_events_(port_events) {}

    void Begin() override;
    void SetStage(const std::string& text) override;
    void ShowStageNow() override;
    void SetProgress(int position) override;
    void SetLamp(Lamp lamp, bool on) override;
    void ShowLampNow(Lamp) override {}
    // The GUI thread's message loop turns while the runs go on; what the run takes here is
    // its port's own events.
    void BetweenSteps() override { port_events_.RunAll(); }
    void ComeToFront() override {}
    void Beep() override;
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void Finish() override {}

    // When the row's run started, on the platform's clock.
    void Started(double at_ms) { started_ms_ = at_ms; }

  private:
    void Tick();  // the row's elapsed time, with each change it shows

    BenchRow& row_;
    PortEvents& port_events_;
    double started_ms_ = 0;
};

// Runs `fn` on the GUI thread (at once when called there) and returns when it has run.
void OnGuiThread(std::function<void()> fn);

}  // namespace bw

#pragma once
// The window as the view of a run: each of the run's calls is the same control call, in the
// same order, that the window has always made for it.

#include "run/run_view.h"
#include "window/main_form.h"

namespace bw {

class WindowRunView : public RunView {
  public:
    explicit WindowRunView(MainWindow& form) : form_(form) {}

    void Begin() override;
    void SetStage(const std::string& text) override;
    void ShowStageNow() override;
    void SetProgress(int position) override;
    void SetLamp(Lamp lamp, bool on) override;
    void ShowLampNow(Lamp lamp) override;
    void BetweenSteps() override;
    void ComeToFront() override;
    void Beep() override;
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void Finish() override;

  private:
    Panel& LampPanel(Lamp lamp) const;
    EchoLamp& Signal(Lamp lamp) const;

    MainWindow& form_;
};

}  // namespace bw

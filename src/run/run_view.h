#pragma once
// What a programming run shows, and to whom: the window (its controls and dialogs), the
// terminal face, a bench's row. The run calls these in the order the operator is to see them;
// a view draws them and never reaches back into the run.

#include <string>

namespace bw {

enum class Lamp { kReset, kMode };

class RunView {
  public:
    virtual ~RunView() = default;

    // The board dialogue begins: the whole view brought up to date on the screen, the lamps,
    // the progress and the port choice out of use, the progress at 0, no stage text.
    virtual void Begin() = 0;
    virtual void SetStage(const std::string& text) = 0;
    // The stage text (or a lamp) shown at once, before the run's next wait.
    virtual void ShowStageNow() = 0;
    virtual void SetProgress(int position) = 0;
    virtual void SetLamp(Lamp lamp, bool on) = 0;
    virtual void ShowLampNow(Lamp lamp) = 0;
    // A step of a long loop (an erase tick, a page) is done: the view may draw and take the
    // operator's input here.
    virtual void BetweenSteps() = 0;
    // The run asks to be in front of the operator (during the code flash's pages).
    virtual void ComeToFront() = 0;
    virtual void Beep() = 0;
    // Modal messages: they return when the operator has answered.
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // The run is over: the lamps, the progress and the port choice in use again.
    virtual void Finish() = 0;
};

}  // namespace bw

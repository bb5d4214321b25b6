#pragma once
// The program's window: the window's layout with the handlers that search the port, open the
// port the operator picks, and give an opened port to a programming run.

#include <memory>
#include <optional>

#include "app/program_window.h"
#include "platform/os_services.h"
#include "run/outcome.h"
#include "window/main_form.h"

namespace bw {

class Bench;
class BenchFace;

class ProgramForm final : public MainWindow {
  public:
    ProgramForm(MessageLoop* owner, const ProgramOptions& options, TerminalParts terminal = {});

    void OnStartTick(EventSource* Sender) override;
    void OnSearchClick(EventSource* Sender) override;
    void OnPortChosen(EventSource* Sender) override;

  private:
    void SearchAndProgram();
    void ProgramBoardOnPort();
    ConverterFacts ConverterOfRun() const;
    // The outcome as its record keeps it: a run the window's closing cut short is cancelled.
    Outcome RecordedOutcome(const Outcome& outcome) const;
    // --all, --watch: every converter by a run of its own, in the window's rows.
    void ProgramEveryConverter();
    std::unique_ptr<BenchFace> MakeBenchFace();

    // The converter the last search opened the port of (none for a port picked by hand).
    std::optional<ConverterFacts> converter_;
    // When the operator closed the window (on the platform's clock), if so.
    std::optional<double> closed_at_;
    TerminalParts terminal_;
    Bench* bench_ = nullptr;  // while the bench runs: the search button starts its next round
};

}  // namespace bw

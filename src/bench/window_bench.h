#pragma once
// A bench in the window: a row of controls per converter below the window's own group boxes,
// and the window's status text and search button for the bench's notices and the next round.
// The rows' controls carry their port in their names ("statusLabel@COM5"), so the event log
// tells the rows apart.

#include <memory>
#include <string>

#include "bench/bench_face.h"
#include "platform/controls.h"

namespace bw {

// The window's own controls the bench uses.
struct BenchWindowParts {
    Form& form;
    TextLabel& status;                 // the record file, then the round's summary
    Button& next_round;                // "suchen": the next round on every converter found then
    std::vector<Control*> single_run;  // the single run's controls, out of use on a bench
};

class WindowBenchFace : public BenchFace {
  public:
    explicit WindowBenchFace(BenchWindowParts parts);

    std::unique_ptr<BenchRow> AddRow(int index, const ConverterFacts& converter) override;
    void RecordFile(const std::string& path) override;
    void Announce(const std::string& text) override;
    void NoConverter(const std::string& text) override;
    void RoundEnded(const std::string& summary) override;
    void OfferNextRound(bool offered) override;
    bool WaitsAfterRound() const override { return true; }

    // How far down the window the rows reach with `rows` of them, at 96 pixels per inch.
    static int HeightOf(int rows);

  private:
    BenchWindowParts parts_;
    std::unique_ptr<TextLabel> record_file_;
    std::string log_line_;
};

}  // namespace bw

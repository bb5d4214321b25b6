#pragma once
// A bench in the terminal face: its rows as lines (a block redrawn in place on a terminal,
// whole lines into a pipe), its notices as lines of their own, and the search's failure on the
// error stream with what to do, as a single run says it.

#include <memory>
#include <string>

#include "bench/bench_face.h"
#include "platform/keyboard.h"
#include "platform/text/text_console.h"

namespace bw {

class TextBenchFace : public BenchFace {
  public:
    // `keyboard`: where the operator can start the next round (none: the bench ends with its
    // round).
    TextBenchFace(TextConsole& console, Keyboard* keyboard, bool quiet);

    std::unique_ptr<BenchRow> AddRow(int index, const ConverterFacts& converter) override;
    void RecordFile(const std::string& path) override { Announce("Protokoll: " + path); }
    void Announce(const std::string& text) override;
    void NoConverter(const std::string& text) override;
    void RoundEnded(const std::string& summary) override;
    void OfferNextRound(bool offered) override;
    bool WaitsAfterRound() const override { return keyboard_ != nullptr; }

  private:
    TextConsole& console_;
    Keyboard* keyboard_;
    bool quiet_;
};

}  // namespace bw

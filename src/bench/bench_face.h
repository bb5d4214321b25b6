#pragma once
// What a bench shows, and where: a row per converter, and around the rows the bench's own
// notices (the record file, the round's summary, a converter that is missing). The window shows
// them in its controls, the terminal face as lines; the bench calls the same functions on both.

#include <memory>
#include <string>

#include "platform/os_services.h"
#include "run/run_view.h"

namespace bw {

enum class RowOutcome { kSucceeded, kFailed, kCancelled };

// One converter's row. Called on the GUI thread.
class BenchRow {
  public:
    virtual ~BenchRow() = default;
    // A new run on the row (a converter plugged in again, the next round): no outcome yet.
    virtual void Restart(const ConverterFacts& converter) = 0;
    virtual void SetStage(const std::string& text) = 0;
    virtual void ShowStageNow() {}
    virtual void SetProgress(int position) = 0;
    virtual void SetLamp(Lamp lamp, bool on) = 0;
    // How long the row's run has taken so far.
    virtual void SetElapsed(double ms) = 0;
    // The run is over: its outcome, and the text that ended it (failed: the texts a message box
    // would have shown).
    virtual void ShowOutcome(RowOutcome outcome, const std::string& text) = 0;
};

class BenchFace {
  public:
    virtual ~BenchFace() = default;
    // The row of the `index`-th converter (from 0) of the bench.
    virtual std::unique_ptr<BenchRow> AddRow(int index, const ConverterFacts& converter) = 0;
    // Where the runs' records go, said at the start.
    virtual void RecordFile(const std::string& path) = 0;
    // A notice of the bench itself: the wait for converters.
    virtual void Announce(const std::string& text) = 0;
    // No converter to program: the search's text.
    virtual void NoConverter(const std::string& text) = 0;
    // Every run of the round has ended: "2 erfolgreich, 1 Fehler".
    virtual void RoundEnded(const std::string& summary) = 0;
    // The operator may start the next round now (or no longer).
    virtual void OfferNextRound(bool offered) = 0;
    // True when the operator can start a next round here (a window, a terminal's keyboard);
    // false when the bench ends with its round (a pipe, a script).
    virtual bool WaitsAfterRound() const = 0;
};

// "ttyUSB0  A6008isP": a row's title (the USB location when there is no serial number).
std::string RowTitle(const ConverterFacts& converter);
// "0:42", "12:05": how long a run has taken, in minutes and seconds.
std::string ElapsedText(double ms);

}  // namespace bw

/*
 * Shows a bench in the terminal: each row writes its title, stage, progress, elapsed time and
 * outcome into the console's TextRows under its converter's port. The face turns the bench's
 * notices into notes, a missing converter into a bell and an error message, and a round's end into
 * listening for keys.
 */
#include "bench/text_bench.h"

#include "platform/observer.h"

namespace bw {
namespace {

constexpr const char* kKeys = "Enter: nächste Runde, q oder Strg-C: Ende";

TextRows::Ending EndingOf(RowOutcome outcome) {
    switch (outcome) {
        case RowOutcome::kSucceeded:
            return TextRows::Ending::kSucceeded;
        case RowOutcome::kCancelled:
            return TextRows::Ending::kCancelled;
        case RowOutcome::kFailed:
            break;
    }
    // kFailed and any value not listed end as failed.
    return TextRows::Ending::kFailed;
}

class TextBenchRow : public BenchRow {
  public:
    TextBenchRow(TextRows& rows, const ConverterFacts& converter)
        : rows_(rows), port_(converter.port) {
        Restart(converter);
    }

    void Restart(const ConverterFacts& converter) override {
        rows_.Title(port_, RowTitle(converter));
    }
    void SetStage(const std::string& text) override { rows_.Stage(port_, text); }
    void SetProgress(int position) override { rows_.Progress(port_, position); }
    // The terminal shows no lamps.
    void SetLamp(Lamp, bool) override {}
    void SetElapsed(double ms) override { rows_.Elapsed(port_, ElapsedText(ms)); }
    void ShowOutcome(RowOutcome outcome, const std::string& text) override {
        rows_.Outcome(port_, EndingOf(outcome), text);
    }

  private:
    TextRows& rows_;
    // The row's key in TextRows, fixed at construction; Restart only retitles it.
    std::string port_;
};

}  // namespace

TextBenchFace::TextBenchFace(TextConsole& console, Keyboard* keyboard, bool quiet)
    : console_(console), keyboard_(keyboard), quiet_(quiet) {}

std::unique_ptr<BenchRow> TextBenchFace::AddRow(int /*index*/, const ConverterFacts& converter) {
    return std::make_unique<TextBenchRow>(console_.Rows(), converter);
}

void TextBenchFace::Announce(const std::string& text) {
    // Quiet drops these notes, the record file's line included, since RecordFile announces it.
    if (!quiet_) console_.Rows().Note(text);
}

void TextBenchFace::NoConverter(const std::string& text) {
    console_.Bell();
    console_.Message(DialogKind::Error, "Fehler", text);
    console_.Rows().Detach();
}

void TextBenchFace::RoundEnded(const std::string& summary) {
    console_.Rows().Remedies();
    console_.Rows().Note(summary);
}

void TextBenchFace::OfferNextRound(bool offered) {
    // Without a keyboard nothing is offered; WaitsAfterRound is then false and the bench ends with
    // its round.
    if (!keyboard_) return;
    keyboard_->Listen(offered);
    if (offered) console_.Rows().Note(kKeys);
}

}  // namespace bw

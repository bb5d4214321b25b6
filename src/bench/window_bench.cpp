/*
 * Shows a bench in the window: it hides the single run's controls, puts a record-file label 30
 * pixels above the status line, and grows the form by one 48-pixel row for each converter. Each
 * WindowBenchRow creates and owns its row's controls, named by part and port and placed from the
 * row's index. Progress and elapsed time share one figures label, rebuilt whenever either changes.
 */
#include "bench/window_bench.h"

#include <vector>

#include "platform/alerts.h"

namespace bw {
namespace {

constexpr PaintColor kFailedRed = 0x0000FF;
constexpr PaintColor kCancelledGrey = 0xA0A0A0;
// Sizes in pixels at 96 dots per inch for SetOuterSizeAt96; the title bar and borders add
// kTitleAndBorder96 to the rows' height.
constexpr int kWindowWidth96 = 780;
constexpr int kTitleAndBorder96 = 46;
constexpr int kFirstRowTop = 124;  // below the window's own group boxes
// A row: the controls on one line, the stage (at the end the outcome's whole text) below them.
constexpr int kRowHeight = 48;
const FontSpec kRowFont{"Arial", -13, false};
const FontSpec kLampFont{"Arial", -11, true};

const char* OutcomeCaption(RowOutcome outcome) {
    switch (outcome) {
        case RowOutcome::kSucceeded:
            return "OK";
        case RowOutcome::kCancelled:
            return "Abbruch";
        case RowOutcome::kFailed:
            break;
    }
    // kFailed and any value not listed get "Fehler".
    return "Fehler";
}

PaintColor OutcomeColor(RowOutcome outcome) {
    switch (outcome) {
        case RowOutcome::kSucceeded:
            return clLime;
        case RowOutcome::kCancelled:
            return kCancelledGrey;
        case RowOutcome::kFailed:
            break;
    }
    return kFailedRed;
}

class WindowBenchRow : public BenchRow {
  public:
    WindowBenchRow(Form& form, int index, const ConverterFacts& converter) : port_(converter.port) {
        // Row 2 starts at 124 + 2 × 48 = 220.
        const int top = kFirstRowTop + index * kRowHeight;
        // Labels sit 4 pixels lower to centre on the 22-pixel controls; the stage line at top + 25
        // fills the rest of the row.
        title_ = Make<TextLabel>(kRowTitle, form, kRowFont, {16, top + 4, 150, 18});
        progress_ = Make<ProgressBar>(kRowProgress, form, kRowFont, {170, top, 120, 22});
        figures_ = Make<TextLabel>("figuresLabel", form, kRowFont, {298, top + 4, 96, 18});
        reset_ = Make<Panel>("ResetPanel", form, kLampFont, {398, top, 48, 22});
        reset_->SetCaption("Reset");
        mode_ = Make<Panel>("ModePanel", form, kLampFont, {452, top, 56, 22});
        mode_->SetCaption("P-Mode");
        outcome_ = Make<Panel>(kRowOutcome, form, kLampFont, {514, top, 64, 22});
        status_ = Make<TextLabel>(kRowStatus, form, kRowFont, {170, top + 25, 590, 18});
        Restart(converter);
    }

    void Restart(const ConverterFacts& converter) override {
        title_->SetCaption(RowTitle(converter));
        outcome_->SetCaption("");
        // Back to the neutral face colour until the next outcome.
        outcome_->SetColor(clBtnFace);
        position_ = 0;
        // Cleared so the figures read "0 %" with no time.
        elapsed_.clear();
        ShowFigures();
    }
    void SetStage(const std::string& text) override { status_->SetCaption(text); }
    void ShowStageNow() override { status_->Repaint(); }
    void SetProgress(int position) override {
        progress_->SetPosition(position);
        position_ = position;
        ShowFigures();
    }
    // On is lime, off is green; any lamp but kReset drives the P-Mode panel.
    void SetLamp(Lamp lamp, bool on) override {
        (lamp == Lamp::kReset ? reset_ : mode_)->SetColor(on ? clLime : clGreen);
    }
    void SetElapsed(double ms) override {
        const std::string text = ElapsedText(ms);
        // ElapsedText has whole seconds, so the figures change at most once a second, although
        // RowView calls this with each change it shows.
        if (text == elapsed_) return;
        elapsed_ = text;
        ShowFigures();
    }
    void ShowOutcome(RowOutcome outcome, const std::string& text) override {
        // The port is closed: its lines are down, whatever the run saw last.
        SetLamp(Lamp::kReset, false);
        SetLamp(Lamp::kMode, false);
        outcome_->SetCaption(OutcomeCaption(outcome));
        // Set only when it differs, so an outcome equal to the last stage is not set again.
        if (status_->Caption() != text) status_->SetCaption(text);
        outcome_->SetColor(OutcomeColor(outcome));
    }

  private:
    template <class T>
    T* Make(const std::string& part, Form& form, const FontSpec& font, PixelRect bounds) {
        // Names such as "ResetPanel@ttyUSB0" tell rows apart by port.
        auto control = std::make_unique<T>(part + "@" + port_, &form);
        control->SetFont(font);
        control->SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
        // The vector owns the control; the raw pointer stays valid for the row's life because
        // moving a unique_ptr does not move the control.
        T* raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }

    void ShowFigures() {
        // Progress 42 and elapsed "0:07" give "42 %  0:07"; before any time, just "42 %".
        figures_->SetCaption(std::to_string(position_) + " %" +
                             (elapsed_.empty() ? "" : "  " + elapsed_));
    }

    std::string port_;
    std::vector<std::unique_ptr<Control>> controls_;
    TextLabel* title_ = nullptr;
    ProgressBar* progress_ = nullptr;
    TextLabel* figures_ = nullptr;
    Panel* reset_ = nullptr;
    Panel* mode_ = nullptr;
    Panel* outcome_ = nullptr;
    TextLabel* status_ = nullptr;
    int position_ = 0;
    std::string elapsed_;
};

}  // namespace

WindowBenchFace::WindowBenchFace(BenchWindowParts parts) : parts_(std::move(parts)) {
    for (Control* control : parts_.single_run) control->SetVisible(false);
    // Where the single run's progress and lamps stood: the record file, for the whole bench.
    record_file_ = std::make_unique<TextLabel>("recordFileLabel", parts_.status.Parent());
    const PixelRect status = parts_.status.LayoutBounds();
    record_file_->SetBounds(status.left, status.top - 30, status.width, status.height);
    // No rows yet: 124 + 46 = 170 pixels high.
    parts_.form.SetOuterSizeAt96(kWindowWidth96, HeightOf(0) + kTitleAndBorder96);
}

int WindowBenchFace::HeightOf(int rows) {
    return kFirstRowTop + rows * kRowHeight;
}

std::unique_ptr<BenchRow> WindowBenchFace::AddRow(int index, const ConverterFacts& converter) {
    // The Bench passes the number of rows so far as index, so the third row makes the form 124 + 3
    // × 48 + 46 = 314 high.
    parts_.form.SetOuterSizeAt96(kWindowWidth96, HeightOf(index + 1) + kTitleAndBorder96);
    return std::make_unique<WindowBenchRow>(parts_.form, index, converter);
}

void WindowBenchFace::RecordFile(const std::string& path) {
    record_file_->SetCaption("Protokoll: " + path);
    // Later notices overwrite the status line; the label keeps the path.
    parts_.status.SetCaption("Protokoll: " + path);
}

void WindowBenchFace::Announce(const std::string& text) {
    parts_.status.SetCaption(text);
}

void WindowBenchFace::NoConverter(const std::string& text) {
    RingBell();
    parts_.status.SetCaption(text);
}

void WindowBenchFace::RoundEnded(const std::string& summary) {
    parts_.status.SetCaption(summary);
}

void WindowBenchFace::OfferNextRound(bool offered) {
    parts_.next_round.SetEnabled(offered);
}

}  // namespace bw

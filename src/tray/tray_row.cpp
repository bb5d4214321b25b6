/*
 * Builds one converter's row of controls on the bench window and forwards the run's display calls
 * to them. The row owns every control it creates, and its typed pointers stay valid while the row
 * lives. Rows stack by index at a fixed height below the window's group boxes. The lamps keep no
 * colour until SetLamp or ShowOutcome sets one.
 */
#include "tray/tray_row.h"

#include <optional>

namespace bw {
namespace {

constexpr TColor kFailedRed = 0x0000FF;
constexpr int kFirstRowTop = 124;  // below the window's own group boxes
constexpr int kRowHeight = 30;
const FontSpec kRowFont{"Arial", -13, false};
const FontSpec kLampFont{"Arial", -11, true};

}  // namespace

std::string RowTitle(const ConverterFacts& converter) {
    // The serial number wins over the location; with neither, the title ends in "-".
    const std::optional<std::string>& name =
        converter.serial ? converter.serial : converter.location;
    return converter.port + "  " + name.value_or("-");
}

int TrayRow::HeightOf(int rows) {
    // Three rows reach down to 124 + 3 * 30 = 214.
    return kFirstRowTop + rows * kRowHeight;
}

template <class T>
T* TrayRow::Make(const std::string& part, TControl* parent) {
    // A control named "statusLabel" on port COM5 becomes "statusLabel@COM5"; the row keeps
    // ownership in controls_ and hands out the raw pointer.
    auto control = std::make_unique<T>(part + "@" + port_, parent);
    T* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
}

TrayRow::TrayRow(TForm& form, int index, const ConverterFacts& converter) : port_(converter.port) {
    // Row 2 starts at 124 + 2 * 30 = 184; the labels sit 4 pixels lower than the 22-pixel bars and
    // panels.
    const int top = kFirstRowTop + index * kRowHeight;
    title_ = Make<TLabel>(kRowTitle, &form);
    title_->SetFont(kRowFont);
    title_->SetBounds(16, top + 4, 150, 18);
    progress_ = Make<TProgressBar>(kRowProgress, &form);
    progress_->SetBounds(170, top, 120, 22);
    reset_ = Make<TPanel>("ResetPanel", &form);
    reset_->SetFont(kLampFont);
    reset_->SetBounds(296, top, 44, 22);
    reset_->SetCaption("Reset");
    mode_ = Make<TPanel>("ModePanel", &form);
    mode_->SetFont(kLampFont);
    mode_->SetBounds(344, top, 52, 22);
    mode_->SetCaption("P-Mode");
    outcome_ = Make<TPanel>(kRowOutcome, &form);
    outcome_->SetFont(kLampFont);
    outcome_->SetBounds(400, top, 44, 22);
    status_ = Make<TLabel>(kRowStatus, &form);
    status_->SetFont(kRowFont);
    status_->SetBounds(450, top + 4, 300, 18);
    Retitle(converter);
}

void TrayRow::Retitle(const ConverterFacts& converter) {
    title_->SetCaption(RowTitle(converter));
    outcome_->SetCaption("");
}

void TrayRow::SetStage(const std::string& text) {
    status_->SetCaption(text);
}

void TrayRow::RepaintStage() {
    status_->Repaint();
}

void TrayRow::SetProgress(int position) {
    progress_->SetPosition(position);
}

void TrayRow::SetLamp(Lamp lamp, bool on) {
    (lamp == Lamp::kReset ? reset_ : mode_)->SetColor(on ? clLime : clGreen);
}

void TrayRow::ShowOutcome(bool succeeded, const std::string& text) {
    outcome_->SetCaption(succeeded ? "OK" : "Fehler");
    if (status_->Caption() != text) status_->SetCaption(text);  // as the run left it, mostly
    outcome_->SetColor(succeeded ? clLime : kFailedRed);
}

}  // namespace bw

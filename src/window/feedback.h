#pragma once
// Operator feedback: the indicators' enabled state, error and success reports, the tone.

#include <string>

namespace bw {

class MainWindow;

// Sets the enabled state of reset_lamp, mode_lamp and progress_bar, in this order.
void EnableIndicators(MainWindow& form, bool enable);
// The error report: a beep, then the modal dialog "Fehler" with the text and one OK button.
void ReportError(const std::string& text);
// The error dialog alone, for a routine that has already beeped for a series of findings.
void ShowErrorDialog(const std::string& text);
// The success dialog "Information" with one OK button (no beep: the caller gives it).
void ShowInformation(const std::string& text);
// The system's default beep.
void Beep();

}  // namespace bw

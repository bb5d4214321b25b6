#pragma once
// One converter's row in the window of a bench: its port and serial number, its progress, the
// two lamps, the outcome's lamp and the stage text (at the end, what a single run's message box
// would have said). The row's controls carry its port in their names ("statusLabel@COM5").

#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/os_services.h"
#include "run/outcome.h"
#include "run/run_view.h"

namespace bw {

class TrayRow {
  public:
    // The row `index` (from 0) of `form`, below the window's own controls.
    TrayRow(TForm& form, int index, const ConverterFacts& converter);
    TrayRow(const TrayRow&) = delete;
    TrayRow& operator=(const TrayRow&) = delete;

    // How far down the window the rows reach with `rows` of them, at 96 pixels per inch.
    static int HeightOf(int rows);

    // The row's title for the converter now behind its port; the outcome's lamp cleared.
    void Retitle(const ConverterFacts& converter);
    void SetStage(const std::string& text);
    void RepaintStage();
    void SetProgress(int position);
    void SetLamp(Lamp lamp, bool on);
    // The run is over: the outcome's lamp lime or red, and the text that ended it.
    void ShowOutcome(bool succeeded, const std::string& text);

  private:
    template <class T>
    T* Make(const std::string& part, TControl* parent);

    std::string port_;
    std::vector<std::unique_ptr<TControl>> controls_;
    TLabel* title_ = nullptr;
    TProgressBar* progress_ = nullptr;
    TPanel* reset_ = nullptr;
    TPanel* mode_ = nullptr;
    TPanel* outcome_ = nullptr;
    TLabel* status_ = nullptr;
};

// "COM5  A6008isP": a row's title (the USB location when there is no serial number).
std::string RowTitle(const ConverterFacts& converter);

}  // namespace bw

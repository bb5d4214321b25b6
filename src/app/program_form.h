#pragma once
// The program's window: the window's layout with the handlers that search the port, open the
// port the operator picks, and give an opened port to a programming run.

#include "window/main_form.h"

namespace bw {

class ProgramForm final : public TMainForm {
  public:
    using TMainForm::TMainForm;

    void Timer1Timer(TObject* Sender) override;
    void SuchenButtonClick(TObject* Sender) override;
    void ComboBoxChange(TObject* Sender) override;

  private:
    void ProgramBoardOnPort();
    // --all, --watch: every converter by a run of its own, in the window's rows.
    void ProgramEveryConverter();
};

}  // namespace bw

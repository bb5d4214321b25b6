// The handlers that search the port and start a programming run: the first tick of the timer
// and the "suchen" button; and the port the operator picks. The run's outcome ends the process
// here.

#include "app/program_form.h"

#include <optional>
#include <string>

#include "options/program_options.h"
#include "platform/system_api.h"
#include "ports/port_filter.h"
#include "ports/port_names.h"
#include "ports/port_search.h"
#include "record/run_recorder.h"
#include "run/programming_run.h"
#include "tray/tray.h"
#include "window/feedback.h"
#include "window/window_run_view.h"

namespace bw {
namespace {

constexpr const char* kFirmwareFileName = "Firmware.mot";
// A run whose record could not be written is not traceable: never a success to the caller.
constexpr int kExitNotRecorded = 1;

std::string RecordFailedText(const std::string& log_path) {
    return "Das Protokoll des Laufs konnte nicht geschrieben werden:\n" + log_path;
}

std::string FirmwarePathIn(const std::string& directory) {
    return directory + sys::PathSeparator() + kFirmwareFileName;
}

}  // namespace

void ProgramForm::Timer1Timer(TObject* /*Sender*/) {
    Timer1->SetEnabled(false);  // the automatic sequence runs once in the life of the process
    Show();
    if (BenchAsked()) return ProgramEveryConverter();
    if (SearchPort() == 1) {
        SuchenButton->SetEnabled(false);
        ProgramBoardOnPort();
    }
}

void ProgramForm::SuchenButtonClick(TObject* /*Sender*/) {
    if (SearchPort() == 1) {
        SuchenButton->SetEnabled(false);
        ProgramBoardOnPort();
    }
}

void ProgramForm::ComboBoxChange(TObject* /*Sender*/) {
    ComPort->SetActive(false);
    ConverterDeviceName.clear();  // a port picked by hand: its converter is not known
    StorePortName(ComboBox->Text());
    ComPort->SetDeviceName(DevicePathOfStoredName());
    if (OpenPort(PortNameBuffer) == 1) ComPort->SetActive(true);
}

// A run that ended by itself closes the port and ends the process with its exit code; one
// abandoned by a port failure leaves the window as the failure left it. With --log each run
// leaves its record; a record that cannot be written is said, and the run is not counted as
// a success.
void ProgramForm::ProgramBoardOnPort() {
    RunStarted = true;
    WindowRunView view(*this);
    RunRequest request{
        .port = *ComPort,
        .port_name = PortNameBuffer,
        .firmware_path = FirmwarePathIn(ProgramDirectory),
        .view = view,
        .mode = FastRunAsked() ? RunMode::kFast : RunMode::kNormal,
    };
    std::optional<RunRecorder> recorder;
    if (LogFile())
        recorder.emplace(
            *LogFile(),
            RunSubject{VersionText, ConverterFactsOf(ConverterDeviceName, PortNameBuffer),
                       request.firmware_path, request.mode});
    bool recorded = true;
    request.settled = [&](const Outcome& outcome) {
        if (recorder) recorded = recorder->Record(outcome);
    };
    const Outcome outcome = ProgramBoard(request);
    if (!recorded) ReportError(RecordFailedText(*LogFile()));
    if (outcome.abandoned) return;
    ComPort->SetActive(false);
    sys::ExitProcess(static_cast<sys::UINT>(recorded ? outcome.ExitCode() : kExitNotRecorded));
}

// The bench ends the process from its runs' outcomes. Its rows take the place of the port
// choice: the list and the search are out of use.
void ProgramForm::ProgramEveryConverter() {
    RunStarted = true;
    ComboBox->SetEnabled(false);
    SuchenButton->SetEnabled(false);
    Tray tray(*this, *statusLabel,
              TraySettings{
                  .filter = CurrentPortFilter(),
                  .mode = FastRunAsked() ? RunMode::kFast : RunMode::kNormal,
                  .log_path = LogFile().value_or(""),
                  .watch = Watch(),
                  .program = VersionText,
                  .firmware_path = FirmwarePathIn(ProgramDirectory),
              });
    const int code = tray.Run();
    sys::ExitProcess(static_cast<sys::UINT>(code));
}

}  // namespace bw

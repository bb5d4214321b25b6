#pragma once
// A bench: every converter found is programmed by its own run on its own port, side by side,
// each shown in its row of the window; watching, so is each converter plugged in later. Each
// run leaves its record. Nothing modal opens.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "ports/converter_scan.h"
#include "run/outcome.h"

namespace bw {

class Strands;

struct TraySettings {
    PortFilter filter;
    RunMode mode = RunMode::kNormal;
    std::string log_path;  // where each run's record is appended
    bool watch = false;    // also the converters plugged in later, until the window closes
    std::string program;   // the version as the caption shows it
    std::string firmware_path;
    std::optional<std::string> expected_sha256;  // --sha256
};

class Tray {
  public:
    // `summary`: the window's own status text, which names the log at the start and sums the
    // runs up at the end.
    Tray(TForm& form, TLabel& summary, TraySettings settings);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Programs the converters and returns the exit code once every run has ended (watching:
    // once the window is closed between runs): 0 when every run succeeded, 1 when one failed,
    // a converter could not be used, or none was found. The window closed during a run cancels
    // every run (the application halts) and gives 1; a halt (a signal) passes through once every
    // run has ended.
    int Run();

    // "3 erfolgreich, 1 Fehler"
    static std::string SummaryText(int succeeded, int failed);

  private:
    struct Lane;

    void Take(const FoundConverter& converter);
    Lane& LaneFor(const FoundConverter& converter);
    bool OpenPortOf(Lane& lane);
    void RunOn(Lane& lane);
    void Ended(Lane& lane);
    void Refused(Lane& lane, const std::string& text);
    void Rescan();
    bool WaitForRuns();
    void CloseAll();
    void Layout();
    int Verdict() const;  // the exit code of the runs so far

    TForm& form_;
    TLabel& summary_;
    TraySettings settings_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::set<std::string> taken_;  // device names programmed while plugged in
    int succeeded_ = 0;
    int failed_ = 0;
    Strands* runs_ = nullptr;  // while Run runs
};

}  // namespace bw

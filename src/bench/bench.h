#pragma once
// A bench: every converter found is programmed by its own run on its own port, side by side,
// each shown in its row; watching, so is each converter plugged in later. Each run leaves its
// record. Nothing modal opens. A round ends when each of its runs has ended; where the operator
// can, the next round (the next tray of boards on the same converters) starts when asked for.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_face.h"
#include "ports/converter_scan.h"
#include "run/outcome.h"

namespace bw {

class Strands;

struct BenchSettings {
    PortFilter filter;
    RunMode mode = RunMode::kNormal;
    std::string log_path;  // where each run's record is appended
    bool watch = false;    // also the converters plugged in later, until the window closes
    std::string program;   // the version as the caption shows it
    std::string firmware_path;
    std::optional<std::string> expected_sha256;  // --sha256
    std::optional<std::string> label;            // into every record
};

class Bench {
  public:
    Bench(BenchFace& face, BenchSettings settings);
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // Programs the converters and returns the exit code once the bench is over: after its round
    // where nobody can start another, else when the window is closed between runs. 0 when every
    // run since the start succeeded, 1 when one failed or was cancelled, a converter could not
    // be used, or a round found none. The window closed during a run cancels every run (the
    // application halts) and gives 1; a halt (a signal) passes through once every run has ended.
    int Run();

    // The operator asks for the next round (the search button, Enter): it starts once every run
    // of this one has ended.
    void RequestNextRound();

    // "3 erfolgreich, 1 Fehler" (", 1 abgebrochen" when runs were cancelled)
    static std::string SummaryText(int succeeded, int failed, int cancelled = 0);

  private:
    struct Lane;

    void BeginRound();
    void StartRound();
    void Take(const FoundConverter& converter);
    Lane& LaneFor(const FoundConverter& converter);
    bool OpenPortOf(Lane& lane);
    void RunOn(Lane& lane);
    void Ended(Lane& lane);
    void Refused(Lane& lane, const std::string& text);
    void Rescan();
    bool Serve();
    void RoundOver();
    void MarkCancelled();
    void CloseAll();
    bool AnyRunning() const;
    int Verdict() const;  // the exit code of the runs so far
    std::string Summary() const;

    BenchFace& face_;
    BenchSettings settings_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::set<std::string> taken_;  // device names programmed while plugged in
    int succeeded_ = 0;
    int failed_ = 0;
    int cancelled_ = 0;
    struct Counts {
        int succeeded = 0, failed = 0, cancelled = 0;
    } round_start_;             // the counts when the round began
    bool none_found_ = false;   // a round found no converter
    bool round_found_ = false;  // this round has converters
    bool round_open_ = false;   // a round's runs go on, or its end is not yet told
    bool next_round_ = false;
    Strands* runs_ = nullptr;  // while Run runs
};

}  // namespace bw

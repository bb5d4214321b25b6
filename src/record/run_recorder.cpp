/*
 * Builds a run's record from what the recorder noted at its construction and the settled outcome,
 * then appends it as one JSON line to the log. It also forms the refusal lines for a log file or
 * state folder that cannot be used. The constructor reads two clocks at once: a UTC time for the
 * record's start, and a NowMs reading that Build compares with the outcome's settled time. Record
 * opens the log anew on every call, so no file stays open between runs.
 */
#include "record/run_recorder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/escaped_text.h"
#include "platform/platform.h"
#include "platform/waiting.h"

namespace bw {
namespace {

// The reason of a refusal, as the refusal's tail: ": ist ein Ordner".
std::string WriteRefusalText(WriteRefusal why) {
    // kNone, kNoPlace and kOther give an empty tail, so their refusal line ends with "." straight
    // after its main text.
    switch (why) {
        case WriteRefusal::kFolder:
            return ": ist ein Ordner";
        case WriteRefusal::kMissingFolder:
            return ": den Ordner dafür gibt es nicht";
        case WriteRefusal::kNotPermitted:
            return ": keine Schreibrechte";
        case WriteRefusal::kReadOnly:
            return ": das Dateisystem ist schreibgeschützt";
        case WriteRefusal::kLink:
            return ": ist ein symbolischer Link";
        case WriteRefusal::kNotRegular:
            return ": ist keine gewöhnliche Datei";
        case WriteRefusal::kNotOwn:
            return ": gehört einem anderen Benutzer oder andere dürfen hineinschreiben";
        case WriteRefusal::kNoSpace:
            return ": kein Platz auf dem Datenträger";
        case WriteRefusal::kNone:
        case WriteRefusal::kNoPlace:
        case WriteRefusal::kOther:
            break;
    }
    return "";
}

}  // namespace

RunRecorder::RunRecorder(std::string log_path, RunSubject subject)
    : log_path_(std::move(log_path)),
      subject_(std::move(subject)),
      started_utc_ms_(Services().process->UtcNowMs()),
      started_clock_ms_(NowMs()) {}

RunRecord RunRecorder::Build(const Outcome& outcome) const {
    RunRecord record;
    record.started_utc_ms = started_utc_ms_;
    // The end is the UTC start plus the time elapsed on NowMs's clock, rounded to whole ms.
    // Example: started_clock_ms_ 1000.0 and settled_ms 4500.4 add 3500. A negative span is clamped
    // to 0, so the end never comes before the start.
    record.ended_utc_ms =
        started_utc_ms_ + std::llround(std::max(0.0, outcome.settled_ms - started_clock_ms_));
    record.program = subject_.program;
    record.host = Services().process->HostName();
    record.converter = subject_.converter;
    record.firmware = outcome.firmware;  // the bytes the run read, not the file as it is now
    record.mode = subject_.mode;
    record.result = outcome.result;
    record.stage = outcome.stage;
    record.texts = outcome.texts;
    record.cancellation = outcome.cancellation;
    record.pages = outcome.pages_confirmed;
    record.label = subject_.label;
    return record;
}

bool RunRecorder::Record(const Outcome& outcome) const {
    // The record counts as written only when both the open and the append succeed; a null file
    // gives false.
    std::unique_ptr<AppendFile> file = Services().files->OpenAppend(log_path_);
    return file && file->Append(RecordLine(Build(outcome)));
}

WriteRefusal CanAppendRecords(const std::string& path) {
    // kOther is the reason returned if a failed OpenAppend leaves `why` unset. The opened file is
    // dropped at once.
    WriteRefusal why = WriteRefusal::kOther;
    return Services().files->OpenAppend(path, &why) ? WriteRefusal::kNone : why;
}

std::string LogFileRefusal(const std::string& path, WriteRefusal why) {
    // Example for kFolder and path x: brennwerk: --log "x": die Datei lässt sich nicht zum
    // Anhängen öffnen: ist ein Ordner.
    return "brennwerk: --log \"" + EscapeControls(path) +
           "\": die Datei lässt sich nicht zum Anhängen öffnen" + WriteRefusalText(why) + ".";
}

std::string StateLogRefusal(const StateLog& state) {
    // An empty folder gets its own line, because there is no folder to name.
    if (state.folder.empty())
        return "brennwerk: kein Ordner für das Protokoll der Läufe (weder XDG_STATE_HOME noch "
               "HOME); bitte --log DATEI angeben.";
    return "brennwerk: der Ordner für das Protokoll der Läufe \"" + EscapeControls(state.folder) +
           "\" ist nicht zu gebrauchen" + WriteRefusalText(state.refusal) +
           "; bitte --log DATEI angeben.";
}

}  // namespace bw

// brennwerk --summary as the process answers it: the command line it takes and refuses, the
// files it reads (the bench's own record file when none is named), the damaged lines it names,
// the page it writes, and its exit codes.

#include "app/run_summary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Reports every path as missing, so ParseCommandLine judges the arguments alone and never looks at
// the disk.
PathKind NothingOnDisk(const std::string&) {
    return PathKind::Missing;
}

struct OptionCase {
    std::vector<std::string> arguments;
    std::string refusal;  // a part of it; empty: accepted
};

TEST(SummaryCommandLine, TakesOnlyItsOwnOptionsAndFilesAsArguments) {
    // Each refusal is matched as a substring. "--" makes "-a.jsonl" a file, "-v" is refused under
    // its long name "--verbose", and --summary refuses even options that come before it.
    const OptionCase kCases[] = {
        {{"--summary"}, ""},
        {{"--summary", "a.jsonl", "b.jsonl"}, ""},
        {{"--summary", "--html=p.html", "--since", "2026-03-01", "--", "-a.jsonl"}, ""},
        {{"--summary", "--fast"},
         "--summary zählt nur die Protokolle; \"--fast\" passt nicht dazu."},
        {{"--all", "--summary"}, "\"--all\" passt nicht dazu."},
        {{"--summary", "--log", "x"}, "\"--log\" passt nicht dazu."},
        {{"--summary", "--text"}, "\"--text\" passt nicht dazu."},
        {{"--summary", "-v"}, "\"--verbose\" passt nicht dazu."},
        {{"--summary", "--list"}, "passt nicht dazu."},
        {{"--list", "--summary"}, "passt nicht dazu."},
        {{"--html", "p.html"}, "\"--html\" gibt es nur mit --summary."},
        {{"--since=2026-03-01", "--fast"}, "\"--since\" gibt es nur mit --summary."},
        {{"--summary", "--summary"}, "ist doppelt angegeben"},
        {{"--summary", "--html"}, "\"--html\" braucht einen Wert."},
        {{"--summary", ""}, "leerer Pfad."},
    };
    for (const OptionCase& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine got = ParseCommandLine(c.arguments, NothingOnDisk);
        if (c.refusal.empty()) {
            // Streaming the message shows why a row that should have been accepted was refused.
            ASSERT_EQ(got.action, CommandLine::Action::Start) << got.message;
            EXPECT_TRUE(got.options.summary);
            EXPECT_TRUE(got.folder.empty());  // the working directory stays
            continue;
        }
        ASSERT_EQ(got.action, CommandLine::Action::Refuse);
        EXPECT_NE(got.message.find(c.refusal), std::string::npos) << got.message;
    }
    // Files may stand before and after options, and record_files keeps them in the order given;
    // the "--since=value" form is read as well.
    const CommandLine files =
        ParseCommandLine({"--summary", "a", "--since=2026-03-01", "b"}, NothingOnDisk);
    EXPECT_EQ(files.options.record_files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(files.options.since, "2026-03-01");
}

class RunSummary : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bw-run-summary-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string File(const std::string& name, const std::string& bytes) {
        std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
        return (dir_ / name).string();
    }

    // Clears both streams first, so every call sees only its own output. The lambda stands in for
    // finding the bench's state file: with state_ set it yields that path and no refusal, without
    // it kNoPlace.
    int Answer(const ProgramOptions& options) {
        out_.str("");
        err_.str("");
        return AnswerRunSummary(
            options,
            [this] {
                return state_ ? StateLog{"", *state_, WriteRefusal::kNone}
                              : StateLog{"", "", WriteRefusal::kNoPlace};
            },
            out_, err_);
    }

    fs::path dir_;
    std::optional<std::string> state_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// Two records a day apart, one ok and one line_error; most tests count these.
const char* const kTwoRuns =
    "{\"started\":\"2026-03-02T06:00:00.000Z\",\"result\":\"ok\",\"code\":\"ok\"}\n"
    "{\"started\":\"2026-03-03T06:00:00.000Z\",\"result\":\"failed\",\"code\":\"line_error\"}\n";

// With no files named, the path from the state lookup is read and named in the output; without a
// place for state data the answer is exit code 2 and a message on err.
TEST_F(RunSummary, ReadsTheBenchsOwnFileWhenNoneIsNamed) {
    state_ = File("runs.jsonl", kTwoRuns);
    ProgramOptions o;
    o.summary = true;
    EXPECT_EQ(Answer(o), 0);
    EXPECT_NE(out_.str().find("Protokoll: " + *state_), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("Gesamt: 2 Läufe, 1 erfolgreich, 1 Fehler"), std::string::npos);
    EXPECT_EQ(err_.str(), "");
    state_.reset();
    EXPECT_EQ(Answer(o), 2);
    EXPECT_NE(err_.str().find("kein Ordner für Zustandsdaten"), std::string::npos);
}

// --since keeps the runs from that day on: each file drops its 2026-03-02 run and keeps its
// 2026-03-03 failure, so two files give 2 runs, 0 ok, 2 failures.
TEST_F(RunSummary, SeveralFilesSinceADayAndThePage) {
    ProgramOptions o;
    o.summary = true;
    o.record_files = {File("a.jsonl", kTwoRuns), File("b.jsonl", kTwoRuns)};
    o.since = "2026-03-03";
    o.html = (dir_ / "seite.html").string();
    EXPECT_EQ(Answer(o), 0) << err_.str();
    EXPECT_NE(out_.str().find("Gesamt: 2 Läufe, 0 erfolgreich, 2 Fehler"), std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("Seite: " + *o.html), std::string::npos);
    std::ifstream page(*o.html);
    const std::string html((std::istreambuf_iterator<char>(page)), {});
    // rfind with position 0 checks only whether the page begins with the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("Seit 2026-03-03"), std::string::npos);
}

TEST_F(RunSummary, DamagedLinesAreNamedByFileAndLineTheFirstTwenty) {
    std::string bytes = kTwoRuns;
    for (int i = 0; i < 25; ++i) bytes += "{\"result\":\"ok\"\n";
    ProgramOptions o;
    o.summary = true;
    // The ESC byte in the file name must show on err as the text "\x1b", never raw, which the
    // check after the line checks also confirms.
    o.record_files = {File("bad\x1b[2J.jsonl", bytes)};
    EXPECT_EQ(Answer(o), 0);
    const std::string err = err_.str();
    EXPECT_NE(err.find("bad\\x1b[2J.jsonl\", Zeile 3: beschädigt (das Objekt ist nicht "
                       "abgeschlossen), übersprungen.\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("Zeile 22: "), std::string::npos);
    EXPECT_EQ(err.find("Zeile 23: "), std::string::npos);
    EXPECT_NE(err.find("brennwerk: 5 weitere beschädigte Zeilen übersprungen.\n"),
              std::string::npos);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_NE(out_.str().find("25 beschädigte Zeilen übersprungen"), std::string::npos);
}

struct ExitCase {
    const char* what;
    std::vector<std::string> files;  // in the test's folder; "" stands for the folder itself
    std::optional<std::string> since;
    std::optional<std::string> html;  // in the test's folder
    const char* error;
};

// Every row must end with exit code 2 and its reason on err.
TEST_F(RunSummary, ExitsWithTwoForWhatCannotBeReadOrWritten) {
    File("ok.jsonl", kTwoRuns);
    const ExitCase kCases[] = {
        {"a missing file", {"ok.jsonl", "fehlt.jsonl"}, {}, {}, "fehlt.jsonl\" kann nicht gelesen"},
        {"a folder", {""}, {}, {}, "kann nicht gelesen werden."},
        {"a date that is none", {"ok.jsonl"}, "31.03.2026", {}, "--since nimmt ein Datum"},
        {"a page into a folder", {"ok.jsonl"}, {}, "", "die Seite kann nicht nach"},
        {"a page in no folder", {"ok.jsonl"}, {}, "nirgends/seite.html", "kann nicht nach"},
    };
    for (const ExitCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ProgramOptions o;
        o.summary = true;
        // An empty entry names the test's folder itself, so a folder is given as a record file.
        for (const std::string& f : c.files) o.record_files.push_back((dir_ / f).string());
        o.since = c.since;
        // An empty page name makes the page's path the folder itself, which cannot be written as a
        // file.
        if (c.html) o.html = (dir_ / *c.html).string();
        EXPECT_EQ(Answer(o), 2);
        EXPECT_NE(err_.str().find(c.error), std::string::npos) << err_.str();
        // Only the rows without --html expect nothing on out; when only the page fails, whether
        // the summary was printed is not checked.
        if (!c.html) {
            EXPECT_EQ(out_.str(), "");  // nothing printed of a summary that lacks a file
        }
    }
}

}  // namespace
}  // namespace bw

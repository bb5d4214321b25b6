// brennwerk-sim reads a scenario file only if it is a regular file within its bound, so that no
// scenario path can hang it (a FIFO) or fill the memory (a device without end); any other file,
// or text that is no JSON, is an unusable scenario: exit 2 with a message naming the field.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "sim/model/scenario_files.h"
#include "sim/simulation.h"
#include "support/path_kinds.h"

namespace bw::sim {
namespace {

using test::MakePath;
using test::PathKind;
namespace fs = std::filesystem;

constexpr auto kBound = static_cast<std::size_t>(kMaxScenarioFileSize);

// A scenario of exactly `size` bytes: the program at its defaults, padded with blanks.
std::string PaddedScenario(std::size_t size) {
    const std::string json = R"({"until": 0})";
    return json + std::string(size - json.size(), ' ');
}

struct FileCase {
    const char* name;
    PathKind kind;
    const char* text;               // the file's (or the linked file's) text
    std::size_t padded_to = 0;      // else: a scenario of this many bytes
    const char* problem = nullptr;  // part of the message; nullptr: the scenario is read
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << c.name;
}

class Folder : public test::TempFolder {
  public:
    explicit Folder(const std::string& name) : TempFolder("bw-scenario-" + name) {}
};

class ScenarioFileRules : public ::testing::TestWithParam<FileCase> {};

TEST_P(ScenarioFileRules, ReadOnlyRegularFilesWithinTheBound) {
    const FileCase& c = GetParam();
    Folder folder(c.name);
    const fs::path path = folder / "scenario.json";
    MakePath(c.kind, folder, path, c.padded_to ? PaddedScenario(c.padded_to) : c.text);
    try {
        LoadScenarioFile(path.string());
        EXPECT_EQ(c.problem, nullptr) << "the file was read";
    } catch (const ScenarioError& e) {
        ASSERT_NE(c.problem, nullptr) << e.what();
        EXPECT_EQ(e.field, "scenario");
        EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScenarioFileRules,
    ::testing::Values(FileCase{"file", PathKind::kFile, R"({"ppi": 120})"},
                      FileCase{"at_the_bound", PathKind::kFile, "", kBound},
                      FileCase{"one_byte_over", PathKind::kFile, "", kBound + 1,
                               "is larger than 8 MiB"},
                      FileCase{"fifo", PathKind::kFifo, "", 0, "is not a regular file"},
                      FileCase{"dev_zero", PathKind::kDevZero, "", 0, "is not a regular file"},
                      FileCase{"directory", PathKind::kDirectory, "", 0, "is not a regular file"},
                      FileCase{"link_to_a_file", PathKind::kLinkToFile, "{}"},
                      FileCase{"missing", PathKind::kMissing, "", 0, "cannot read the file"},
                      FileCase{"number_too_large", PathKind::kFile, R"({"until": 1e400})", 0,
                               "is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The command ----------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    PathKind kind;
    const char* text;  // the scenario's text for PathKind::kFile
    int exit_status;
    const char* field;  // named on standard error; nullptr: nothing on it
};

std::ostream& operator<<(std::ostream& os, const CommandCase& c) {
    return os << c.name;
}

class SimCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SimCommand, ExitsTwoNamingTheFieldOfAnUnusableScenario) {
    const CommandCase& c = GetParam();
    Folder folder(c.name);
    const fs::path path = folder / "scenario.json";
    MakePath(c.kind, folder, path, c.text ? c.text : "");
    const fs::path err = folder / "stderr";
    const std::string command = std::string(BW_BINARY_DIR "/src/brennwerk-sim ") + path.string() +
                                " >/dev/null 2>" + err.string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_status);
    std::ifstream in(err);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (c.field)
        EXPECT_EQ(said.rfind(std::string("brennwerk-sim: unusable scenario: ") + c.field + ": ", 0),
                  0u)
            << said;
    else
        EXPECT_EQ(said, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimCommand,
    ::testing::Values(
        CommandCase{"fifo", PathKind::kFifo, nullptr, 2, "scenario"},
        CommandCase{"dev_zero", PathKind::kDevZero, nullptr, 2, "scenario"},
        CommandCase{"number_too_large", PathKind::kFile, R"({"until": 1e400})", 2, "scenario"},
        CommandCase{"firmware_missing", PathKind::kFile, R"({"firmware": "nothing.mot"})", 2,
                    "firmware"},
        // A firmware file that cannot be opened is the simulated PC's: the program says so.
        CommandCase{"firmware_dev_zero", PathKind::kFile,
                    R"({"firmware": "/dev/zero", "until": 5000})", 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::sim

// brennwerk-sim reads a scenario file only if it is a regular file within its bound, so that no
// scenario path can hang it (a FIFO) or fill the memory (a device without end); any other file,
// or text that is no JSON, is an unusable scenario: exit 2 with a message naming the field.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "sim/scenario_files.h"
#include "sim/simulation.h"

namespace bw::sim {
namespace {

namespace fs = std::filesystem;

class Folder {
  public:
    explicit Folder(const std::string& name)
        : dir_(fs::temp_directory_path() /
               ("bw-scenario-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Folder() { fs::remove_all(dir_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path operator/(const char* name) const { return dir_ / name; }

  private:
    fs::path dir_;
};

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A scenario of exactly `size` bytes: the program at its defaults, padded with blanks.
std::string PaddedScenario(std::size_t size) {
    const std::string json = R"({"until": 0})";
    return json + std::string(size - json.size(), ' ');
}

enum class Kind {
    kFile,
    kAtBound,
    kOverBound,
    kFifo,
    kDevZero,
    kDirectory,
    kLink,
    kMissing,
    kNumberOverflow
};

struct FileCase {
    const char* name;
    Kind kind;
    const char* problem;  // part of the message; nullptr: the scenario is read
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << c.name;
}

void Make(Kind kind, const Folder& folder, const fs::path& path) {
    const auto bound = static_cast<std::size_t>(kMaxScenarioFileSize);
    switch (kind) {
        case Kind::kFile:
            return WriteFile(path, R"({"ppi": 120})");
        case Kind::kAtBound:
            return WriteFile(path, PaddedScenario(bound));
        case Kind::kOverBound:
            return WriteFile(path, PaddedScenario(bound + 1));
        case Kind::kFifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            return;
        case Kind::kDevZero:
            return fs::create_symlink("/dev/zero", path);
        case Kind::kDirectory:
            fs::create_directory(path);
            return;
        case Kind::kLink:
            WriteFile(folder / "real.json", "{}");
            return fs::create_symlink(folder / "real.json", path);
        case Kind::kMissing:
            return;
        case Kind::kNumberOverflow:
            return WriteFile(path, R"({"until": 1e400})");
    }
}

class ScenarioFileRules : public ::testing::TestWithParam<FileCase> {};

TEST_P(ScenarioFileRules, ReadOnlyRegularFilesWithinTheBound) {
    const FileCase& c = GetParam();
    Folder folder(c.name);
    const fs::path path = folder / "scenario.json";
    Make(c.kind, folder, path);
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
    ::testing::Values(FileCase{"file", Kind::kFile, nullptr},
                      FileCase{"at_the_bound", Kind::kAtBound, nullptr},
                      FileCase{"one_byte_over", Kind::kOverBound, "is larger than 8 MiB"},
                      FileCase{"fifo", Kind::kFifo, "is not a regular file"},
                      FileCase{"dev_zero", Kind::kDevZero, "is not a regular file"},
                      FileCase{"directory", Kind::kDirectory, "is not a regular file"},
                      FileCase{"link_to_a_file", Kind::kLink, nullptr},
                      FileCase{"missing", Kind::kMissing, "cannot read the file"},
                      FileCase{"number_too_large", Kind::kNumberOverflow, "is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The command ----------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    Kind kind;
    const char* text;  // the scenario's text for Kind::kFile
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
    if (c.kind == Kind::kFile)
        WriteFile(path, c.text);
    else
        Make(c.kind, folder, path);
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
        CommandCase{"fifo", Kind::kFifo, nullptr, 2, "scenario"},
        CommandCase{"dev_zero", Kind::kDevZero, nullptr, 2, "scenario"},
        CommandCase{"number_too_large", Kind::kFile, R"({"until": 1e400})", 2, "scenario"},
        CommandCase{"firmware_missing", Kind::kFile, R"({"firmware": "nothing.mot"})", 2,
                    "firmware"},
        // A firmware file that cannot be opened is the simulated PC's: the program says so.
        CommandCase{"firmware_dev_zero", Kind::kFile, R"({"firmware": "/dev/zero", "until": 5000})",
                    0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw::sim

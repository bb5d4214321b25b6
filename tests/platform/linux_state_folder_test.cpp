// Where a bench keeps its records without --log: the user's state folder, made for the user
// alone; a relative $XDG_STATE_HOME is ignored, as the base directory rules say; a file where
// the folder should be is refused, not written through.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/linux/linux_services.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class StateFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("bw-state-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        Save("XDG_STATE_HOME", saved_state_);
        Save("HOME", saved_home_);
    }
    void TearDown() override {
        Restore("XDG_STATE_HOME", saved_state_);
        Restore("HOME", saved_home_);
        fs::remove_all(root_);
    }
    static void Save(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name)) into = v;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }

    fs::path root_;
    std::optional<std::string> saved_state_, saved_home_;
};

TEST_F(StateFolder, UnderXdgStateHomeOrElseHome) {
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    EXPECT_EQ(LinuxStateRunLog(), (root_ / "state" / "brennwerk" / "runs.jsonl").string());
    struct stat st {};
    ASSERT_EQ(::stat((root_ / "state" / "brennwerk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::setenv("XDG_STATE_HOME", "relative/state", 1);  // ignored
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    EXPECT_EQ(LinuxStateRunLog(),
              (root_ / "home" / ".local" / "state" / "brennwerk" / "runs.jsonl").string());
}

TEST_F(StateFolder, AFileInThePlaceOfTheFolderIsRefused) {
    ::setenv("XDG_STATE_HOME", root_.c_str(), 1);
    std::ofstream(root_ / "brennwerk") << "not a folder";
    EXPECT_EQ(LinuxStateRunLog(), std::nullopt);
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(LinuxStateRunLog(), std::nullopt);
}

}  // namespace
}  // namespace bw

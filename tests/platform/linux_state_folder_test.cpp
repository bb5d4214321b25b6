// Where a bench keeps its records without --log: the user's state folder, made for the user
// alone; a relative $XDG_STATE_HOME is ignored, as the base directory rules say; a file where
// the folder should be is refused, not written through.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/linux_services.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Each test gets its own root under the temp folder and sets XDG_STATE_HOME and HOME as it needs;
// both are saved first and put back afterwards, so later tests in the same process see the
// environment as it was.
class StateFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root is named by pid and cleared before use, so anything left from an earlier run
        // with the same pid cannot change the outcome.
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
        // An unset variable leaves the optional empty, which Restore turns into unsetenv rather
        // than an empty value.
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
    // With an absolute XDG_STATE_HOME the file is <state>/brennwerk/runs.jsonl, and the call
    // creates the folder, which the stat below then finds.
    EXPECT_EQ(LinuxStateRunLog().file, (root_ / "state" / "brennwerk" / "runs.jsonl").string());
    struct stat st {};
    ASSERT_EQ(::stat((root_ / "state" / "brennwerk").c_str(), &st), 0);
    // Only the permission bits are compared: 0700 gives the owner everything and nobody else
    // anything.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::setenv("XDG_STATE_HOME", "relative/state", 1);  // ignored
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    // A relative XDG_STATE_HOME falls back to HOME, e.g.
    // <root>/home/.local/state/brennwerk/runs.jsonl.
    EXPECT_EQ(LinuxStateRunLog().file,
              (root_ / "home" / ".local" / "state" / "brennwerk" / "runs.jsonl").string());
}

TEST_F(StateFolder, AFileInThePlaceOfTheFolderIsRefused) {
    ::setenv("XDG_STATE_HOME", root_.c_str(), 1);
    // A regular file named brennwerk takes the folder's path.
    std::ofstream(root_ / "brennwerk") << "not a folder";
    EXPECT_EQ(LinuxStateRunLog().file, "");
    // The refusal empties the file but still reports the folder path.
    EXPECT_EQ(LinuxStateRunLog().folder, (root_ / "brennwerk").string());
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    // With neither variable set no place can be derived, and the refusal is kNoPlace.
    EXPECT_EQ(LinuxStateRunLog().file, "");
    EXPECT_EQ(LinuxStateRunLog().refusal, WriteRefusal::kNoPlace);
}

// A shared state home: the folder and its file are used only when they are the user's alone.
// Another user's, one that others may write, or a link planted in their place is refused, and
// nothing is written through it.
TEST_F(StateFolder, OnlyTheUsersOwnFolderAndFileAreUsed) {
    ::setenv("XDG_STATE_HOME", root_.c_str(), 1);
    const fs::path folder = root_ / "brennwerk";
    const fs::path file = folder / "runs.jsonl";
    const fs::path elsewhere = root_ / "elsewhere";
    const struct {
        const char* name;
        std::function<void()> plant;
        WriteRefusal refusal;
    } cases[] = {
        {"the folder others may write",
         [&] {
             fs::create_directory(folder);
             // perms::all lets group and others write, which makes the folder not the user's
             // alone.
             fs::permissions(folder, fs::perms::all);
         },
         WriteRefusal::kNotOwn},
        {"a link in the folder's place",
         [&] {
             fs::create_directory(elsewhere);
             // The folder's path is a symlink to a real directory; it is refused as kLink even
             // though it points at a usable folder.
             fs::create_directory_symlink(elsewhere, folder);
         },
         WriteRefusal::kLink},
        {"a link in the file's place",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             std::ofstream(elsewhere) << "";
             // The folder itself is the user's own with 0700, so only the link at the file's path
             // can cause the refusal.
             fs::create_symlink(elsewhere, file);
         },
         WriteRefusal::kLink},
        {"a file others may write",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             std::ofstream(file) << "";
             // The file exists in a proper folder, and only its write bits for others make it
             // refused.
             fs::permissions(file, fs::perms::all);
         },
         WriteRefusal::kNotOwn},
        {"another user's file",
         [&] {
             // Without root the chown below fails, the file stays the test's own and the case
             // expects kNone; under root it changes hands and kNotOwn is expected.
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             std::ofstream(file) << "";
             (void)!::chown(file.c_str(), 65534, 65534);  // only root can
         },
         ::geteuid() == 0 ? WriteRefusal::kNotOwn : WriteRefusal::kNone},
        {"another user's folder",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             (void)!::chown(folder.c_str(), 65534, 65534);
         },
         ::geteuid() == 0 ? WriteRefusal::kNotOwn : WriteRefusal::kNone},
    };
    // Every case starts from an empty root, so nothing one case planted reaches the next.
    for (const auto& c : cases) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        c.plant();
        const StateLog log = LinuxStateRunLog();
        EXPECT_EQ(log.refusal, c.refusal) << c.name;
        EXPECT_EQ(log.folder, folder.string()) << c.name;
        // A path to write is given exactly when the refusal is kNone; every refusal leaves the
        // file empty.
        EXPECT_EQ(log.file.empty(), c.refusal != WriteRefusal::kNone) << c.name;
    }
}

}  // namespace
}  // namespace bw

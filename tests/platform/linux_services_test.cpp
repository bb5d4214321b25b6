/*
 * Checks each Linux service against the running process: the version matches the build's numbers,
 * the working directory matches std::filesystem, files are read byte for byte, argument zero is
 * resolved through /proc/self/exe, priority is raised and restored, and sound either rings the
 * given bell or returns at once. TempDir gives each file test a folder of its own, named by
 * process id and a counter, and removes it afterwards.
 */
#include "platform/linux/linux_services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/application.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDir {
  public:
    // The pid keeps separate test processes apart and the shared counter keeps folders within one
    // process apart, e.g. bw-test-<pid>-0, then bw-test-<pid>-1.
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("bw-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

// Binary mode writes \r\n and the other bytes exactly as given.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// ---- Version ----

TEST(LinuxVersion, IsTheOneTheBuildStates) {
    const ExecutableVersion version = MakeLinuxVersionInfo()->Read();
    EXPECT_EQ(version.state, ExecutableVersion::State::kRead);
    EXPECT_EQ(version.numbers, (std::array<std::uint16_t, 4>{BW_FILE_VERSION}));
    EXPECT_EQ(version.language, kVersionLanguageGerman);
}

// ---- Working directory and files ----

TEST(LinuxCwd, IsTheProcessWorkingDirectory) {
    auto cwd = MakeLinuxWorkingDirectory();
    EXPECT_EQ(cwd->Current(), fs::current_path().string());
}

TEST(LinuxFiles, ReadsRawBytes) {
    TempDir dir;
    WriteFile(dir / "Firmware.mot", std::string("S0\r\n\x1A\xFF", 6));
    auto files = MakeLinuxFiles();
    EXPECT_EQ(files->PathSeparator(), '/');
    auto source = files->OpenRead((dir / "Firmware.mot").string());
    ASSERT_NE(source, nullptr);
    std::vector<int> got;
    // Next yields each byte as a non-negative int and -1 at the end, so 0xFF arrives as 255 and
    // cannot be taken for the end.
    for (int c; (c = source->Next()) != -1;) got.push_back(c);
    EXPECT_EQ(got, (std::vector<int>{'S', '0', '\r', '\n', 0x1A, 0xFF}));
    EXPECT_EQ(files->OpenRead((dir / "missing.mot").string()), nullptr);
}

// ---- Process ----

TEST(LinuxProcess, ArgumentZeroIsTheFullPathOfTheExecutable) {
    // An empty argument zero gives an empty path; any other is replaced by the target of
    // /proc/self/exe, not kept as given.
    EXPECT_EQ(MakeLinuxProcess("")->ExecutablePath(), "");
    EXPECT_EQ(MakeLinuxProcess("test_platform")->ExecutablePath(),
              fs::read_symlink("/proc/self/exe").string());
}

TEST(LinuxProcess, RaiseAndRestorePriority) {
    // A raised priority means a nice value no higher than before; an unchanged value also passes.
    int before = getpriority(PRIO_PROCESS, 0);
    auto process = MakeLinuxProcess("x");
    process->RaisePriority();
    EXPECT_LE(getpriority(PRIO_PROCESS, 0), before);
    process->RaisePriority();  // twice is once
    process->RestorePriority();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
    // A second restore leaves the value where the first one put it.
    process->RestorePriority();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

// ---- Sound ----

TEST(LinuxSound, BeepRingsTheBell) {
    int rung = 0;
    auto sound = MakeLinuxSound([&] { ++rung; });
    sound->Beep();
    EXPECT_EQ(rung, 1);
    MakeLinuxSound(nullptr)->Beep();  // no bell: silence
}

TEST(LinuxSound, PlayAsyncReturnsAtOnce) {
    auto sound = MakeLinuxSound(nullptr);
    // 2002 zero bytes carry no RIFF header, and PlayAsync must still come back within 50 ms.
    std::vector<std::uint8_t> junk(2002, 0);
    auto start = std::chrono::steady_clock::now();
    sound->PlayAsync(junk.data(), junk.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace bw

#include "platform/linux/linux_services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/system_api.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TempDir {
  public:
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

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// ---- Version record ----

class LinuxVersionTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::unique_ptr<VersionInfo> version = MakeLinuxVersionInfo();
    std::string record = Bytes(fake::VersionBlock(7, 3, 0, 0));
    std::string exe = (dir / "brennwerk").string();
};

TEST_F(LinuxVersionTest, FindsTheRecordInsideTheFile) {
    WriteFile(exe, std::string(1000, '\x7f') + record + std::string(500, '\0'));
    EXPECT_EQ(Bytes(version->ReadBlock(exe)), record);
}

TEST_F(LinuxVersionTest, SkipsTheMarkerAsAStringConstant) {
    std::string constant = std::string(kVersionRecordMarker, 16) + '\0' + "other data";
    WriteFile(exe, "ELF" + constant + std::string(77, 'x') + record + "tail");
    EXPECT_EQ(Bytes(version->ReadBlock(exe)), record);
}

TEST_F(LinuxVersionTest, NoMarkerNoBlock) {
    WriteFile(exe, std::string(4096, 'A'));
    EXPECT_TRUE(version->ReadBlock(exe).empty());
    EXPECT_TRUE(version->ReadBlock((dir / "missing").string()).empty());
}

TEST_F(LinuxVersionTest, CorruptSignatureGivesABlockThatTheLookUpRejects) {
    record[offsetof(VersionRecord, fixed)] = 0;
    WriteFile(exe, "head" + record);
    fake::FakePlatform platform;
    auto linux_version = MakeLinuxVersionInfo();
    Platform p = platform.Wiring();
    p.version = linux_version.get();
    InstallPlatform(p);
    sys::DWORD size = sys::GetFileVersionInfoSizeA(exe.c_str(), nullptr);
    ASSERT_EQ(size, sizeof(VersionRecord));
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(sys::GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));
    void* info = nullptr;
    sys::UINT len = 0;
    EXPECT_FALSE(sys::VerQueryValueA(block.data(), "\\", &info, &len));
}

TEST_F(LinuxVersionTest, RecordCutShortByTheEndOfTheFile) {
    WriteFile(exe, "head" + record.substr(0, 30));
    EXPECT_EQ(version->ReadBlock(exe).size(), 30u);
}

TEST(LinuxVersion, ReadsTheRecordTheBuildEmbedsInTheProgram) {
    const std::string program = BW_BINARY_DIR "/src/brennwerk";
    if (!fs::exists(program)) GTEST_SKIP() << "the program has not been built";
    std::vector<std::uint8_t> block = MakeLinuxVersionInfo()->ReadBlock(program);
    ASSERT_EQ(block.size(), sizeof(VersionRecord));
    VersionRecord record;
    std::memcpy(&record, block.data(), sizeof record);
    EXPECT_EQ(record.language, kVersionLanguageGerman);
    EXPECT_EQ(record.fixed.dwSignature, kFixedFileInfoSignature);
    EXPECT_NE(record.fixed.dwFileVersionMS, 0u);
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
    for (int c; (c = source->Next()) != -1;) got.push_back(c);
    EXPECT_EQ(got, (std::vector<int>{'S', '0', '\r', '\n', 0x1A, 0xFF}));
    EXPECT_EQ(files->OpenRead((dir / "missing.mot").string()), nullptr);
}

// ---- Process ----

TEST(LinuxProcess, ArgumentZeroIsTheFullPathOfTheExecutable) {
    EXPECT_EQ(MakeLinuxProcess("")->ExecutablePath(), "");
    EXPECT_EQ(MakeLinuxProcess("test_platform")->ExecutablePath(),
              fs::read_symlink("/proc/self/exe").string());
}

TEST(LinuxProcess, RaiseAndRestorePriority) {
    int before = getpriority(PRIO_PROCESS, 0);
    auto process = MakeLinuxProcess("x");
    process->RaisePriority();
    EXPECT_LE(getpriority(PRIO_PROCESS, 0), before);
    process->RaisePriority();  // twice is once
    process->RestorePriority();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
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
    std::vector<std::uint8_t> junk(2002, 0);
    auto start = std::chrono::steady_clock::now();
    sound->PlayAsync(junk.data(), junk.size());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace bw

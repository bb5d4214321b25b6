// The Linux file service opens only regular files, never waits in the opening, refuses a file
// beyond the bound before reading it, and never delivers more than the bound.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/linux/linux_services.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class Folder {
  public:
    Folder() : dir_(fs::temp_directory_path() / ("bw-files-" + std::to_string(::getpid()))) {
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

void WriteBytes(const fs::path& path, std::size_t count) {
    std::ofstream(path, std::ios::binary) << std::string(count, 'S');
}

enum class Kind {
    kFile,
    kAtBound,
    kOverBound,
    kFifo,
    kDevZero,
    kDevNull,
    kDirectory,
    kLinkToFile,
    kLinkToDevice,
    kDanglingLink,
    kMissing
};

struct OpenCase {
    const char* name;
    Kind kind;
    FileRefusal refusal;
};

std::ostream& operator<<(std::ostream& os, const OpenCase& c) {
    return os << c.name;
}

// Makes `path` of the case's kind.
void Make(Kind kind, const Folder& folder, const fs::path& path) {
    const auto bound = static_cast<std::size_t>(kMaxReadFileSize);
    switch (kind) {
        case Kind::kFile:
            return WriteBytes(path, 100);
        case Kind::kAtBound:
            return WriteBytes(path, bound);
        case Kind::kOverBound:
            return WriteBytes(path, bound + 1);
        case Kind::kFifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            return;
        case Kind::kDevZero:
            return fs::create_symlink("/dev/zero", path);
        case Kind::kDevNull:
            return fs::create_symlink("/dev/null", path);
        case Kind::kDirectory:
            fs::create_directory(path);
            return;
        case Kind::kLinkToFile:
            WriteBytes(folder / "target", 100);
            return fs::create_symlink(folder / "target", path);
        case Kind::kLinkToDevice:  // a link to a link: followed all the way
            fs::create_symlink("/dev/zero", folder / "device");
            return fs::create_symlink(folder / "device", path);
        case Kind::kDanglingLink:
            return fs::create_symlink(folder / "nothing", path);
        case Kind::kMissing:
            return;
    }
}

class LinuxRegularFiles : public ::testing::TestWithParam<OpenCase> {};

TEST_P(LinuxRegularFiles, OpensOnlyRegularFilesWithinTheBound) {
    Folder folder;
    const fs::path path = folder / "Firmware.mot";
    Make(GetParam().kind, folder, path);
    OpenedFile opened = MakeLinuxFiles()->Open(path.string());
    EXPECT_EQ(opened.refusal, GetParam().refusal);
    EXPECT_EQ(opened.source != nullptr, GetParam().refusal == FileRefusal::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinuxRegularFiles,
    ::testing::Values(OpenCase{"file", Kind::kFile, FileRefusal::kNone},
                      OpenCase{"at_the_bound", Kind::kAtBound, FileRefusal::kNone},
                      OpenCase{"one_byte_over", Kind::kOverBound, FileRefusal::kTooLarge},
                      OpenCase{"fifo", Kind::kFifo, FileRefusal::kCannotOpen},
                      OpenCase{"dev_zero", Kind::kDevZero, FileRefusal::kCannotOpen},
                      OpenCase{"dev_null", Kind::kDevNull, FileRefusal::kCannotOpen},
                      OpenCase{"directory", Kind::kDirectory, FileRefusal::kCannotOpen},
                      OpenCase{"link_to_a_file", Kind::kLinkToFile, FileRefusal::kNone},
                      OpenCase{"link_to_a_link_to_a_device", Kind::kLinkToDevice,
                               FileRefusal::kCannotOpen},
                      OpenCase{"dangling_link", Kind::kDanglingLink, FileRefusal::kCannotOpen},
                      OpenCase{"missing", Kind::kMissing, FileRefusal::kCannotOpen}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that grows after it was opened ends at the bound all the same.
TEST(LinuxRegularFile, NeverDeliversMoreThanTheBound) {
    Folder folder;
    const fs::path path = folder / "Firmware.mot";
    WriteBytes(path, static_cast<std::size_t>(kMaxReadFileSize));
    OpenedFile opened = MakeLinuxFiles()->Open(path.string());
    ASSERT_NE(opened.source, nullptr);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(1000, 'S');
    std::uint64_t delivered = 0;
    while (opened.source->Next() >= 0) ++delivered;
    EXPECT_EQ(delivered, kMaxReadFileSize);
}

// The same rule under a bound of one's own (the simulator's scenario files).
TEST(LinuxRegularFile, TakesABoundOfItsOwn) {
    Folder folder;
    const fs::path path = folder / "scenario.json";
    WriteBytes(path, 11);
    EXPECT_EQ(OpenRegularFile(path.string(), 10).refusal, FileRefusal::kTooLarge);
    EXPECT_EQ(OpenRegularFile(path.string(), 11).refusal, FileRefusal::kNone);
}

}  // namespace
}  // namespace bw

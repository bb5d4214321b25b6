// The Linux file service opens only regular files, never waits in the opening, refuses a file
// beyond the bound before reading it, and never delivers more than the bound.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/linux/linux_services.h"
#include "support/path_kinds.h"

namespace bw {
namespace {

using test::MakePath;
using test::PathKind;
using test::TempFolder;
namespace fs = std::filesystem;

constexpr auto kBound = static_cast<std::size_t>(kMaxReadFileSize);

void WriteBytes(const fs::path& path, std::size_t count) {
    test::WriteText(path, std::string(count, 'S'));
}

struct OpenCase {
    const char* name;
    PathKind kind;
    std::size_t bytes;  // of the regular file, or of the file linked to
    FileRefusal refusal;
};

std::ostream& operator<<(std::ostream& os, const OpenCase& c) {
    return os << c.name;
}

class Folder : public TempFolder {
  public:
    Folder() : TempFolder("bw-files") {}
};

class LinuxRegularFiles : public ::testing::TestWithParam<OpenCase> {};

TEST_P(LinuxRegularFiles, OpensOnlyRegularFilesWithinTheBound) {
    Folder folder;
    const fs::path path = folder / "Firmware.mot";
    MakePath(GetParam().kind, folder, path, std::string(GetParam().bytes, 'S'));
    OpenedFile opened = MakeLinuxFiles()->Open(path.string());
    EXPECT_EQ(opened.refusal, GetParam().refusal);
    EXPECT_EQ(opened.source != nullptr, GetParam().refusal == FileRefusal::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinuxRegularFiles,
    ::testing::Values(
        OpenCase{"file", PathKind::kFile, 100, FileRefusal::kNone},
        OpenCase{"at_the_bound", PathKind::kFile, kBound, FileRefusal::kNone},
        OpenCase{"one_byte_over", PathKind::kFile, kBound + 1, FileRefusal::kTooLarge},
        OpenCase{"fifo", PathKind::kFifo, 0, FileRefusal::kCannotOpen},
        OpenCase{"dev_zero", PathKind::kDevZero, 0, FileRefusal::kCannotOpen},
        OpenCase{"dev_null", PathKind::kDevNull, 0, FileRefusal::kCannotOpen},
        OpenCase{"directory", PathKind::kDirectory, 0, FileRefusal::kCannotOpen},
        OpenCase{"link_to_a_file", PathKind::kLinkToFile, 100, FileRefusal::kNone},
        OpenCase{"link_to_a_link_to_a_device", PathKind::kLinkToDevice, 0,
                 FileRefusal::kCannotOpen},
        OpenCase{"dangling_link", PathKind::kDanglingLink, 0, FileRefusal::kCannotOpen},
        OpenCase{"missing", PathKind::kMissing, 0, FileRefusal::kCannotOpen}),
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

#pragma once
// Paths of every kind a file reader meets where it expects a regular file: the tests of the
// program's file service, of the simulator's scenario files and of the bad-input table make
// "Firmware.mot" or "scenario.json" of each kind in a folder of their own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bw::test {

namespace fs = std::filesystem;

enum class PathKind {
    kFile,          // a regular file with the content
    kFifo,          // nobody ever writes to it
    kDevZero,       // a link to /dev/zero: a device without end
    kDevNull,       // a link to /dev/null: a device that ends at once
    kDirectory,     // a folder of that name
    kLinkToFile,    // a link to a regular file with the content
    kLinkToDevice,  // a link to a link to /dev/zero: followed all the way
    kDanglingLink,  // a link to nothing
    kMissing,       // no such path
};

// A new, empty folder under the temporary directory, removed with everything in it (links,
// never what they point to).
class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : dir_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempFolder() { fs::remove_all(dir_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Dir() const { return dir_; }
    fs::path operator/(const char* name) const { return dir_ / name; }

  private:
    fs::path dir_;
};

inline void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Makes `path` of `kind` inside `folder`; `content` is the regular file's (or the link
// target's) content.
inline void MakePath(PathKind kind, const TempFolder& folder, const fs::path& path,
                     const std::string& content = "") {
    switch (kind) {
        case PathKind::kFile:
            return WriteText(path, content);
        case PathKind::kFifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            return;
        case PathKind::kDevZero:
            return fs::create_symlink("/dev/zero", path);
        case PathKind::kDevNull:
            return fs::create_symlink("/dev/null", path);
        case PathKind::kDirectory:
            fs::create_directory(path);
            return;
        case PathKind::kLinkToFile:
            WriteText(folder / "target", content);
            return fs::create_symlink(folder / "target", path);
        case PathKind::kLinkToDevice:
            fs::create_symlink("/dev/zero", folder / "device");
            return fs::create_symlink(folder / "device", path);
        case PathKind::kDanglingLink:
            return fs::create_symlink(folder / "nothing", path);
        case PathKind::kMissing:
            return;
    }
}

}  // namespace bw::test

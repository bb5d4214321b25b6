// The lock file that shows other instances a port is in use before they open it (opening
// would raise its lines): read by the test opening and the real one, taken by the real one.

#include "platform/linux/linux_uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/linux/linux_serial.h"
#include "pty_pair.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);  // its pid now names no process
    return child;
}

class LockFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(pty.master(), 0);
        lock_dir = fs::temp_directory_path() / ("brennwerk-uucp-" + std::to_string(getpid()));
        fs::create_directories(lock_dir);
        std::string name = pty.slave_path().substr(5);
        for (char& c : name) c = c == '/' ? '_' : c;
        file = lock_dir / ("LCK.." + name);
    }
    void TearDown() override {
        fs::permissions(lock_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(lock_dir);
    }
    void Write(const std::string& content) { std::ofstream(file, std::ios::binary) << content; }
    static std::string Ascii(long pid) {
        std::ostringstream s;
        s.width(10);
        s << pid << "\n";
        return s.str();
    }
    std::string Content() {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<SerialDevice> Open() {
        return MakeLinuxSerialDevices(lock_dir.string())->Open(pty.device_name(), SerialSettings{});
    }

    PtyPair pty;
    fs::path lock_dir;
    fs::path file;
};

// Whose lock file it is decides: a live process's holds the port, an ended one's does not,
// and one naming this process holds it only if this process took it (another with the same
// id, since ended, may have left it).
TEST_F(LockFile, ALockFileHoldsThePortWhileItsProcessLives) {
    const std::int32_t runner = getppid();
    const struct {
        const char* name;
        std::function<std::string()> content;  // "" for no file
        bool held;
    } kCases[] = {
        {"no lock file", [] { return ""; }, false},
        {"a live process, ASCII", [&] { return Ascii(runner); }, true},
        {"a live process, 4-byte binary",
         [&] { return std::string(reinterpret_cast<const char*>(&runner), 4); }, true},
        {"an ended process", [] { return Ascii(EndedProcess()); }, false},
        {"this process's id, not taken by it", [] { return Ascii(getpid()); }, false},
        {"no process id", [] { return std::string("\n"); }, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (const std::string content = c.content(); !content.empty()) Write(content);
        EXPECT_EQ(UucpLockHeld(lock_dir.string(), pty.slave_path()), c.held);
        EXPECT_EQ(MakeLinuxPortProbe(lock_dir.string())->CanOpen(pty.device_name()), !c.held);
        std::unique_ptr<SerialDevice> device;
        if (c.held) {
            EXPECT_THROW(Open(), DeviceError);
            continue;
        }
        // The real opening takes the port over from a stale file.
        ASSERT_NO_THROW(device = Open());
        EXPECT_EQ(Content(), Ascii(getpid()));
        device->Close();
        EXPECT_FALSE(fs::exists(file));
    }
}

// The port this process holds open is held for its own test opening and for a second
// opening (another instance would see the same file), and free again once it is closed.
TEST_F(LockFile, TheRealOpeningHoldsTheLockFileUntilItCloses) {
    auto device = Open();
    EXPECT_EQ(Content(), Ascii(getpid()));
    EXPECT_TRUE(UucpLockHeld(lock_dir.string(), pty.slave_path()));
    EXPECT_FALSE(MakeLinuxPortProbe(lock_dir.string())->CanOpen(pty.device_name()));
    EXPECT_THROW(Open(), DeviceError);
    EXPECT_TRUE(fs::exists(file)) << "a refused second opening leaves the first's file";
    device.reset();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(MakeLinuxPortProbe(lock_dir.string())->CanOpen(pty.device_name()));
}

// Another instance in another process: the same refusal, without touching the port.
TEST_F(LockFile, AnotherProcessIsRefusedWhileThePortIsOpen) {
    auto device = Open();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool refused = !MakeLinuxPortProbe(lock_dir.string())->CanOpen(pty.device_name());
        try {
            MakeLinuxSerialDevices(lock_dir.string())->Open(pty.device_name(), SerialSettings{});
            _exit(2);
        } catch (const DeviceError&) {
        }
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the test opening went through, 2: the real one";
}

// Where no lock file can be made the port still opens: its exclusive flag keeps others out.
TEST_F(LockFile, APortOpensWhereNoLockFileCanBeMade) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    fs::permissions(lock_dir, fs::perms::owner_read | fs::perms::owner_exec);
    std::unique_ptr<SerialDevice> device;
    ASSERT_NO_THROW(device = Open());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(MakeLinuxPortProbe(lock_dir.string())->CanOpen(pty.device_name()));
}

TEST_F(LockFile, AMissingLockFolderTakesNoFile) {
    const std::string missing = (lock_dir / "missing").string();
    std::unique_ptr<SerialDevice> device;
    ASSERT_NO_THROW(device = MakeLinuxSerialDevices(missing)->Open(pty.device_name(), {}));
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace bw::test

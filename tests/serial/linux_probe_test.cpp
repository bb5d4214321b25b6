// The test opening on Linux: a pseudo-terminal stands in for the port.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/linux/linux_serial.h"
#include "platform/linux/linux_serial_tty_calls.h"
#include "pty_pair.h"

namespace bw::test {
namespace {

class Probe : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(pty.master(), 0);
        lock_dir = std::filesystem::temp_directory_path() /
                   ("brennwerk-locks-" + std::to_string(getpid()));
        std::filesystem::create_directories(lock_dir);
        probe = MakeLinuxPortProbe(lock_dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(lock_dir); }
    void WriteLock(long pid) {
        std::string name = pty.slave_path().substr(5);
        for (char& c : name) c = c == '/' ? '_' : c;
        std::ofstream(lock_dir / ("LCK.." + name))
            << std::string(10 - std::to_string(pid).size(), ' ') << pid << "\n";
    }
    int OpenSlave() { return open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }

    PtyPair pty;
    std::filesystem::path lock_dir;
    std::unique_ptr<PortProbe> probe;
};

TEST_F(Probe, AFreePortOpens) {
    EXPECT_TRUE(probe->CanOpen(pty.device_name()));
}

TEST_F(Probe, AMissingPortFails) {
    EXPECT_FALSE(probe->CanOpen("\\\\.\\brennwerk-no-such-tty"));
}

TEST_F(Probe, APortThisProgramHoldsFails) {
    auto device =
        MakeLinuxSerialDevices(lock_dir.string())->Open(pty.device_name(), SerialSettings{});
    EXPECT_FALSE(probe->CanOpen(pty.device_name()));
    device->Close();
    EXPECT_TRUE(probe->CanOpen(pty.device_name()));
}

TEST_F(Probe, APortWithAnotherProgramsExclusiveFlagFails) {
    const int fd = OpenSlave();
    ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
    EXPECT_FALSE(probe->CanOpen(pty.device_name()));
    ioctl(fd, TIOCNXCL);
    close(fd);
}

TEST_F(Probe, APortWithAnotherProgramsLockFails) {
    const int fd = OpenSlave();
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(probe->CanOpen(pty.device_name()));
    close(fd);
    EXPECT_TRUE(probe->CanOpen(pty.device_name()));
}

TEST_F(Probe, ALockFileOfALiveProcessFails) {
    WriteLock(getppid());  // the test runner: alive, and not this process
    EXPECT_FALSE(probe->CanOpen(pty.device_name()));
}

TEST_F(Probe, AStaleLockFileIsIgnored) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);  // its pid now names no process
    WriteLock(child);
    EXPECT_TRUE(probe->CanOpen(pty.device_name()));
}

TEST_F(Probe, TheRealOpeningRespectsALockFile) {
    WriteLock(getppid());
    EXPECT_THROW(
        MakeLinuxSerialDevices(lock_dir.string())->Open(pty.device_name(), SerialSettings{}),
        DeviceError);
}

// Another process's descriptor is the device's when it is the same device, whatever path it
// was opened under: a bind mount of the tty elsewhere is seen, a file mounted over the tty's
// name in another mount namespace is not the tty. The holder lives in a mount namespace of its
// own (root only), so that its mounts stay there.
TEST_F(Probe, TheHolderLookComparesDevicesNotNames) {
    const std::filesystem::path other = lock_dir / "other";
    std::ofstream(other) << "a file\n";
    const struct {
        const char* name;
        std::string source, target;  // mounted; the holder then opens the target
        bool held;
    } kCases[] = {
        {"the tty bound under another path", pty.slave_path(), other.string(), true},
        {"another file under the tty's name", other.string(), pty.slave_path(), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        int pipes[2][2];
        ASSERT_EQ(pipe(pipes[0]), 0);
        ASSERT_EQ(pipe(pipes[1]), 0);
        const pid_t holder = fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            char ok = 'n';
            if (unshare(CLONE_NEWNS) == 0 &&
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount(c.source.c_str(), c.target.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                open(c.target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK) >= 0)
                ok = 'y';
            (void)!write(pipes[0][1], &ok, 1);
            char end;
            (void)!read(pipes[1][0], &end, 1);  // holds it until told
            _exit(0);
        }
        char ok = 0;
        ASSERT_EQ(read(pipes[0][0], &ok, 1), 1);
        if (ok == 'y') {
            EXPECT_EQ(SystemTtyCalls()->OpenedByOtherProcess(pty.slave_path()), c.held);
            EXPECT_EQ(probe->CanOpen(pty.device_name()), !c.held);
        }
        (void)!write(pipes[1][1], "x", 1);
        waitpid(holder, nullptr, 0);
        for (auto& p : pipes) {
            close(p[0]);
            close(p[1]);
        }
        if (ok != 'y') GTEST_SKIP() << "no mount namespace of its own for the holder (not root)";
    }
}

// The operator not in the group that owns the ports: the test opening fails. Root may open
// any device, so a child process gives up its rights first.
TEST_F(Probe, APortWithoutPermissionFails) {
    ASSERT_EQ(chmod(pty.slave_path().c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        _exit(probe->CanOpen(pty.device_name()) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: could not drop rights";
}

}  // namespace
}  // namespace bw::test

// The lock file that shows other instances a port is in use before they open it (opening
// would raise its lines): read by the test opening and the real one, taken by the real one.

#include "platform/linux/linux_uucp_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/linux/linux_serial.h"
#include "pty_pair.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

long PidMax() {
    std::ifstream in("/proc/sys/kernel/pid_max");
    long max = 0;
    in >> max;
    return max;
}

// Runs `check` in a child process of its own, which is ended when it takes longer than `ms`
// (real time): a lock file that keeps its reader waiting must fail the test, not hang it.
// The child's exit code, or -1 when it had to be ended.
int WithinTime(int ms, const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == 0) _exit(check());
    int status = 0;
    if (!WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, ms)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
        // Ids out of range name no process: cast to pid_t they were kill(0) and kill(-1),
        // the caller's process group and every process, both "alive".
        {"an id of 2^32", [] { return std::string("4294967296\n"); }, false},
        {"an id of 2^32 - 1", [] { return std::string("4294967295\n"); }, false},
        {"a negative id", [] { return std::string("        -1\n"); }, false},
        {"an id beyond 64 bits", [] { return std::string("99999999999999999999\n"); }, false},
        {"an id beyond the system's pid_max", [] { return Ascii(PidMax() + 1); }, false},
        {"a negative 4-byte id", [] { return std::string("\xff\xff\xff\xff", 4); }, false},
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

// The lock folder is writable for everybody: what stands under the lock name may be no file
// at all. It holds the port, at once, and is neither followed, opened for a wait nor removed.
TEST_F(LockFile, WhatIsNoRegularFileHoldsThePortAndIsNeverOpened) {
    const fs::path target = lock_dir / "target";
    std::ofstream(target) << Ascii(EndedProcess());
    const struct {
        const char* name;
        std::function<void()> place;
    } kCases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0666), 0); }},
        {"a link to the tty", [&] { fs::create_symlink(pty.slave_path(), file); }},
        {"a link to a stale lock file", [&] { fs::create_symlink(target, file); }},
        {"a dangling link", [&] { fs::create_symlink(lock_dir / "nothing", file); }},
        {"a folder", [&] { fs::create_directory(file); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        c.place();
        const int held = WithinTime(2000, [&] {
            const bool refused = UucpLockHeld(lock_dir.string(), pty.slave_path()) &&
                                 !MakeLinuxPortProbe(lock_dir.string())->CanOpen(pty.device_name());
            try {
                Open();
                return 2;
            } catch (const DeviceError&) {
            }
            return refused ? 0 : 1;
        });
        EXPECT_EQ(held, 0) << "-1: waited, 1: taken as free by the test opening, 2: opened";
        EXPECT_TRUE(fs::symlink_status(file).type() != fs::file_type::not_found);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file))) << "replaced";
    }
}

// The lock file is made under a name of its own first. A link planted under the name the
// program used to take (LTMP.<pid>) is left alone, and so is the file it leads to.
TEST_F(LockFile, ALinkPlantedForTheLockFileIsNotFollowed) {
    const fs::path victim = lock_dir / "victim";
    std::ofstream(victim) << "precious\n";
    const fs::path planted = lock_dir / ("LTMP." + std::to_string(getpid()));
    fs::create_symlink(victim, planted);
    auto device = Open();
    EXPECT_EQ(Content(), Ascii(getpid()));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious\n");
    EXPECT_TRUE(fs::is_symlink(planted));
    device.reset();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(lock_dir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{planted.filename().string(), "victim"}));
}

// Two instances taking one stale lock at the same moment: exactly one holds it, and the
// other's giving up leaves the holder's file in place. Each instance is a process of its own,
// started on the same signal (the end of a pipe), holding what it took until told.
TEST_F(LockFile, OfTwoTakersOfAStaleLockExactlyOneHoldsIt) {
    const std::string stale = Ascii(EndedProcess());
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        Write(stale);
        int start[2], taken[2], release[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(taken), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t takers[2];
        for (pid_t& taker : takers) {
            taker = fork();
            ASSERT_GE(taker, 0);
            if (taker != 0) continue;
            for (const int fd : {start[1], taken[0], release[1]}) close(fd);
            char byte;
            (void)!read(start[0], &byte, 1);  // the end of the pipe: both go
            std::unique_ptr<UucpLock> lock;
            try {
                lock = UucpLock::Take(lock_dir.string(), pty.slave_path());
            } catch (const DeviceError&) {
            }
            const char held = lock && lock->Holds() ? 'h' : '-';
            (void)!write(taken[1], &held, 1);
            (void)!read(release[0], &byte, 1);
            lock.reset();
            _exit(0);
        }
        for (const int fd : {start[0], start[1], taken[1]}) close(fd);
        std::string held;
        for (char byte; held.size() < 2 && read(taken[0], &byte, 1) == 1;) held += byte;
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, "-h") << "h: a taker holds the lock";
        const pid_t holder = held == "-h" ? 0 : -1;
        if (holder == 0) {
            std::ifstream in(file);
            long pid = 0;
            in >> pid;
            EXPECT_TRUE(pid == takers[0] || pid == takers[1]) << pid;
        }
        close(release[1]);
        for (const pid_t taker : takers) waitpid(taker, nullptr, 0);
        for (const int fd : {taken[0], release[0]}) close(fd);
        EXPECT_FALSE(fs::exists(file)) << "left behind";
        if (HasFailure()) break;
    }
}

// A stale lock of another user in a folder with the sticky bit, as /run/lock is: this user may
// not replace it, so it holds the port (the opening is refused, no longer as if the cable had
// been pulled), and standard error names the file, the ended process and the remedy.
TEST_F(LockFile, AnotherUsersStaleLockInAStickyFolderIsNamedWithItsRemedy) {
    if (geteuid() != 0) GTEST_SKIP() << "two users need root to play them";
    fs::permissions(lock_dir, fs::perms::all | fs::perms::sticky_bit);
    const pid_t ended = EndedProcess();
    Write(Ascii(ended));
    ASSERT_EQ(chown(file.c_str(), 65533, 65533), 0);
    const fs::path said = lock_dir / "stderr.txt";
    std::ofstream(said) << "";
    fs::permissions(said, fs::perms::all);
    const int code = WithinTime(5000, [&] {
        if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
        if (!std::freopen(said.c_str(), "w", stderr)) return 4;
        std::setvbuf(stderr, nullptr, _IONBF, 0);  // the child ends without flushing
        if (!UucpLockHeld(lock_dir.string(), pty.slave_path())) return 1;
        try {
            UucpLock::Take(lock_dir.string(), pty.slave_path());
        } catch (const DeviceError&) {
            return 0;
        }
        return 2;
    });
    EXPECT_EQ(code, 0) << "1: taken for free, 2: taken over";
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    EXPECT_NE(text.find("Prozess " + std::to_string(ended)), std::string::npos) << text;
    EXPECT_NE(text.find("sudo rm " + file.string()), std::string::npos) << text;
    EXPECT_EQ(Content(), Ascii(ended)) << "the file stays as it was";
}

}  // namespace
}  // namespace bw::test

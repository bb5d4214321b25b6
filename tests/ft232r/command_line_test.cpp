// brennwerk-ft232r as the rig starts it: a real process, a real socket and real signals. Its
// waits are bounded by the process's own answers (the "ready" line, its exit), not by sleeps.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "eventlog/bytes.h"
#include "eventlog/sha256.h"
#include "loopback.h"
#include "sim/ft232r/usbip_protocol.h"

namespace bw::sim::ft232r {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Path to the emulator built alongside the tests; the build supplies BW_BINARY_DIR.
const std::string kBinary = BW_BINARY_DIR "/src/brennwerk-ft232r";

class Ft232rCommandLine : public ::testing::Test {
  protected:
    Ft232rCommandLine() {
        // The directory name joins the pid and the test's name, so tests running at the same time
        // never share files.
        dir = fs::temp_directory_path() /
              ("ft232r-cli-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // A child still running, because a test failed before Wait, is killed and reaped here so no
    // process outlives the test.
    ~Ft232rCommandLine() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Starts the emulator; returns the port of its "ready" line (0 if none came).
    int Start(const std::string& scenario) {
        int fds[2];
        // The child's stdout becomes the pipe's write end; the parent reads the emulator's "ready
        // <port>" line from the read end.
        EXPECT_EQ(pipe(fds), 0);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            std::vector<std::string> args = {kBinary,
                                             "--listen",
                                             "127.0.0.1:0",
                                             "--board-out",
                                             (dir / "board.json").string(),
                                             "--flash-out",
                                             (dir / "flash.bin").string(),
                                             "--timing-log",
                                             (dir / "timing.jsonl").string(),
                                             scenario};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // The child binds port 0, so the real port is known only from the ready line.
            execv(kBinary.c_str(), argv.data());
            // This is reached only if execv fails; _exit keeps the child from running the parent's
            // exit handlers.
            _exit(127);
        }
        // The parent must close its write end, or fscanf would never see end-of-file when the
        // child dies without a ready line.
        close(fds[1]);
        out = fdopen(fds[0], "r");
        int port = 0;
        // This blocks until the line arrives or the pipe closes; any other first output yields 0,
        // which callers reject with ASSERT_GT.
        if (fscanf(out, "ready %d", &port) != 1) return 0;
        return port;
    }
    int Connect(int port) {
        const int fd = ConnectToLoopback(port);
        EXPECT_GE(fd, 0) << "the connection was refused";
        return fd;
    }
    Bytes ReadAll(int fd, std::size_t n) {
        Bytes got(n);
        std::size_t have = 0;
        while (have < n) {
            // recv may return fewer bytes than asked, so it loops; end-of-stream or an error stops
            // it early, and the shrunk result shows the shortfall.
            ssize_t r = recv(fd, got.data() + have, n - have, 0);
            if (r <= 0) break;
            have += static_cast<std::size_t>(r);
        }
        got.resize(have);
        return got;
    }
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        // Clearing pid stops the destructor from killing or waiting again; a death by signal
        // returns -1.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    pid_t pid = -1;
    FILE* out = nullptr;
};

TEST_F(Ft232rCommandLine, AnUnusableScenarioExits2NamingTheField) {
    std::string scenario = Write("bad.json", R"({"board": {"cts": "maybe"}, "ports": 5})");
    // This runs without the fixture's fork; 2>&1 merges stderr so the error text can be searched.
    std::string cmd = kBinary + " " + scenario + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) text += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(text.find("board.cts"), std::string::npos) << text;
}

TEST_F(Ft232rCommandLine, ServesUntilSigtermThenWritesTheBoard) {
    // A string in "ports" still lets the emulator start, unlike the bad board field above.
    int port = Start(Write("s.json", R"({"board": {"page_program_ms": 5}, "ports": "ignored"})"));
    ASSERT_GT(port, 0);
    int fd = Connect(port);
    Bytes req = usbip::OpHeaderBytes(usbip::kOpReqDevlist, 0);
    ASSERT_EQ(send(fd, req.data(), req.size(), 0), 8);
    // The devlist reply must arrive whole: 12 + 312 + 4 = 328 bytes.
    EXPECT_EQ(ReadAll(fd, 12 + 0x138 + 4).size(), 12u + 0x138 + 4);
    close(fd);
    // SIGTERM is the normal way to stop it: exit status 0, then the output files are checked.
    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(), 0);

    std::ifstream flash(dir / "flash.bin", std::ios::binary);
    Bytes image((std::istreambuf_iterator<char>(flash)), std::istreambuf_iterator<char>());
    // Nothing was programmed, so the flash file is 64 KiB of zeros and the board file lists no
    // pages.
    ASSERT_EQ(image.size(), 65536u);
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0; }));
    json board = json::parse(std::ifstream(dir / "board.json"));
    EXPECT_EQ(board, (json{{"flash_sha256", Sha256Hex(image.data(), image.size())},
                           {"erased", false},
                           {"pages", json::array()}}));
    std::ifstream timing(dir / "timing.jsonl");
    std::string last, line;
    while (std::getline(timing, line)) last = line;
    // Only the log's last line is checked: the end event is written after everything else.
    EXPECT_EQ(json::parse(last)["ev"], "end");
}

TEST_F(Ft232rCommandLine, EndsByItselfWhenTheImportedConnectionEnds) {
    int port = Start(Write("s.json", "{}"));
    ASSERT_GT(port, 0);
    int fd = Connect(port);
    Bytes req = usbip::ImportRequest("1-1");
    ASSERT_EQ(send(fd, req.data(), req.size(), 0), static_cast<ssize_t>(req.size()));
    Bytes reply = ReadAll(fd, 8 + 0x138);
    ASSERT_EQ(reply.size(), 8u + 0x138);
    // The word at offset 4 of the import reply must be 0 for the import to count as accepted.
    EXPECT_EQ(usbip::Get32(reply.data() + 4), 0u);
    // Closing an imported connection alone ends the process, with no signal needed.
    close(fd);
    EXPECT_EQ(Wait(), 0);
    EXPECT_TRUE(fs::exists(dir / "board.json"));
}

}  // namespace
}  // namespace bw::sim::ft232r

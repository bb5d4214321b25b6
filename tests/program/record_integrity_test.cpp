// Records that can be trusted: they describe the bytes the run read (--sha256 compares the same
// bytes), they stay whole lines on a full disk, they show no control character raw and keep
// every byte of a name that is not UTF-8, and a --log FILE that cannot be used is refused with
// the reason.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eventlog/sha256.h"
#include "platform/linux/linux_services.h"
#include "record/recorded_text.h"
#include "record/run_record.h"
#include "sim_fixture.h"

namespace bw::testing {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RecordIntegrity : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() /
                ("bw-integrity-" + std::to_string(::getpid()) + "-" + name + ".jsonl");
        fs::remove_all(path_);
    }
    void TearDown() override { fs::remove_all(path_); }

    std::vector<json> Records() const {
        std::vector<json> records;
        std::ifstream in(path_);
        for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
        return records;
    }

    fs::path path_;
};

// --sha256 compares every byte of Firmware.mot as stored; a mismatch fails the run before a
// byte goes to the board, and its record names the file's own digest.
TEST_F(RecordIntegrity, PinnedFirmwareRunsOnlyWhenItsDigestMatches) {
    const std::string stored = Contents(BW_SOURCE_DIR "/examples/Firmware.mot");
    const std::string digest =
        Sha256Hex(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        std::string given;
        int exit_code;
        const char* result;
    } cases[] = {
        {upper, 0, "ok"},  // either case
        {std::string(64, 'a'), 1, "failed"},
    };
    for (const auto& c : cases) {
        fs::remove(path_);
        const sim::RunResult r =
            Simulate({{"args", {"--log", path_.string(), "--sha256", c.given}}});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.given;
        const std::vector<json> records = Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["result"], c.result);
        EXPECT_EQ(records[0]["firmware"]["sha256"], digest);
        EXPECT_EQ(records[0]["firmware"]["bytes"], stored.size());
        if (c.exit_code == 0) continue;
        const std::string text =
            "Firmware.mot ist nicht die erwartete Firmware!\nSHA-256: " + digest;
        EXPECT_EQ(records[0]["message"], text);
        EXPECT_EQ(DialogTexts(r), std::vector<std::string>{text});
        EXPECT_TRUE(EventsOf(r, "tx").empty()) << "nothing went to the board";
        EXPECT_TRUE(EventsOf(r, "line").empty()) << "the board's lines were never touched";
    }
}

TEST_F(RecordIntegrity, AMalformedDigestIsAUsageError) {
    for (const std::string& given :
         {std::string(63, 'a'), std::string(64, 'g'), std::string(65, '0')}) {
        const sim::RunResult r = Simulate({{"args", {"--sha256", given}}});
        EXPECT_EQ(r.exit_code, 2) << given;
        EXPECT_NE(r.usage_error.find("--sha256"), std::string::npos) << r.usage_error;
        EXPECT_TRUE(EventsOf(r, "window").empty());
    }
}

// What others wrote reaches a record so that no reader's terminal acts on it (the README's
// jq recipe prints the strings raw) and every byte can be recovered: C0, DEL, C1, U+2028 and
// U+2029 as JSON escapes, a byte that is no UTF-8 as "\xHH", a backslash that would read as
// such an escape as "\x5c".
TEST(RecordedTexts, AreEscapedAndRecoverable) {
    const struct {
        std::string given;
        std::string in_line;  // as the JSON line spells it
    } cases[] = {
        {"A6008isP", "\"A6008isP\""},
        {"A\x1b[2J", "\"A\\u001b[2J\""},
        {"A\x7f", "\"A\\u007f\""},
        {"A\xc2\x9b"
         "1m",
         "\"A\\u009b1m\""},
        {"A\xe2\x80\xa8"
         "B\xe2\x80\xa9",
         "\"A\\u2028B\\u2029\""},
        {"A\xff\xfe", "\"A\\\\xff\\\\xfe\""},
        {"C:\\Flash\\x41", "\"C:\\\\Flash\\\\x5cx41\""},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x80\x93",
         "\"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x80\x93\""},
    };
    for (const auto& c : cases) {
        RunRecord record;
        record.converter.serial = c.given;
        const std::string line = RecordLine(record);
        EXPECT_NE(line.find("\"serial\":" + c.in_line), std::string::npos) << line;
        const json parsed = json::parse(line);  // valid JSON, valid UTF-8
        // Recovered: every "\xHH" back to its byte.
        const std::string kept = parsed["converter"]["serial"];
        std::string recovered;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (kept.compare(i, 2, "\\x") == 0 && i + 3 < kept.size()) {
                recovered += static_cast<char>(std::stoi(kept.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                recovered += kept[i];
            }
        }
        EXPECT_EQ(recovered, c.given);
    }
}

// A line left without its end gets one before the next record, so that record stays whole.
TEST_F(RecordIntegrity, ALineLeftOpenIsEndedBeforeTheNextRecord) {
    std::ofstream(path_, std::ios::binary) << "{\"torn\":";
    auto file = OpenLinuxAppendFile(path_.string());
    ASSERT_TRUE(file && file->Append("{\"whole\":1}\n"));
    EXPECT_EQ(Contents(path_), "{\"torn\":\n{\"whole\":1}\n");
}

// A disk that takes only part of a record: the part is cut off again, the append says it
// failed, and the file holds whole records only. (The file size limit cuts the write short as
// a full file system does.)
TEST_F(RecordIntegrity, AShortWriteLeavesNoPartOfARecord) {
    const std::string first = "{\"record\":1}\n";
    std::ofstream(path_, std::ios::binary) << first;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{first.size() + 200, first.size() + 200};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        auto file = OpenLinuxAppendFile(path_.string());
        if (!file) ::_exit(4);
        ::_exit(file->Append("{\"record\":\"" + std::string(1000, 'x') + "\"}\n") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the append reports the failure";
    EXPECT_EQ(Contents(path_), first);
}

// A --log FILE that cannot be used is refused before anything is opened, with the reason.
TEST_F(RecordIntegrity, ALogFileRefusalSaysWhy) {
    fs::create_directory(path_);
    const sim::RunResult r = Simulate({{"args", {"--log", path_.string()}}});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.usage_error.find("ist ein Ordner"), std::string::npos) << r.usage_error;
    fs::remove(path_);
    const fs::path hostile = path_.string() + "\x1b[2J\xc2\x9b/runs.jsonl";
    const sim::RunResult missing = Simulate({{"args", {"--log", hostile.string()}}});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.usage_error.find("den Ordner dafür gibt es nicht"), std::string::npos)
        << missing.usage_error;
    EXPECT_NE(missing.usage_error.find("\\x1b[2J\\xc2\\x9b"), std::string::npos)
        << "its control characters escaped";
}

// A bench without --log in a state folder that is not the user's alone: the refusal names the
// state folder and why, not a --log that was never given.
TEST_F(RecordIntegrity, AStateFolderRefusalNamesTheFolder) {
    fs::create_directories(path_ / "brennwerk-sim");
    fs::permissions(path_ / "brennwerk-sim", fs::perms::all);
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string before = saved ? saved : "";
    ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
    const sim::RunResult r = Simulate({{"args", {"--all"}}});
    saved ? ::setenv("XDG_STATE_HOME", before.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.usage_error.find((path_ / "brennwerk-sim").string()), std::string::npos)
        << r.usage_error;
    EXPECT_NE(r.usage_error.find("andere dürfen hineinschreiben"), std::string::npos);
    EXPECT_EQ(r.usage_error.find("--log \""), std::string::npos) << r.usage_error;
}

}  // namespace
}  // namespace bw::testing

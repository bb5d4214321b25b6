/*
 * Drives the emulated system calls against the fake platform. The version calls are made in the
 * order a caller uses: ask the size, read the block into a buffer of that size, then query the
 * root for the fixed file info. The tests also cover an absent record, a corrupted record and one
 * that was cut short, as well as the working directory and argument zero.
 */
#include "platform/system_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "support/fake_platform.h"

namespace bw {
namespace {

using namespace bw::sys;

// The fake platform is built first and supplies the version block, working directory and process
// path that the calls read.
class SystemApiTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
};

// ---- Version information ----

struct VersionOutcome {
    // The size reported for the version block; 0 means there is no record.
    DWORD size;
    BOOL read;
    BOOL query;
    // The major and minor version from the fixed info, major in the high 16 bits.
    std::uint32_t ms;
};

// Stops at the first failing call, so the later fields keep the zeros from value-initialisation.
VersionOutcome ReadVersion() {
    VersionOutcome out{};
    // Preset to 99 so the test can see that the size call sets it to 0.
    DWORD handle = 99;
    out.size = GetFileVersionInfoSizeA("C:\\Flash\\Brennwerk.exe", &handle);
    EXPECT_EQ(handle, 0u);
    if (out.size == 0) return out;
    std::vector<std::uint8_t> block(out.size);
    out.read = GetFileVersionInfoA("C:\\Flash\\Brennwerk.exe", 0, out.size, block.data());
    if (!out.read) return out;
    void* info = nullptr;
    UINT len = 0;
    out.query = VerQueryValueA(block.data(), "\\", &info, &len);
    if (out.query) {
        EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
        out.ms = static_cast<VS_FIXEDFILEINFO*>(info)->dwFileVersionMS;
    }
    return out;
}

TEST_F(SystemApiTest, VersionRecordPresent) {
    platform.version.block = fake::VersionBlock(7, 3, 0, 0);
    VersionOutcome v = ReadVersion();
    EXPECT_EQ(v.size, sizeof(VersionRecord));
    EXPECT_TRUE(v.read);
    EXPECT_TRUE(v.query);
    // Version 7.3 packs as (7 << 16) | 3, which is 0x00070003.
    EXPECT_EQ(v.ms, (7u << 16) | 3u);
}

TEST_F(SystemApiTest, VersionRecordAbsent) {
    platform.version.block.clear();
    EXPECT_EQ(ReadVersion().size, 0u);
}

TEST_F(SystemApiTest, VersionRecordWithWrongSignatureFailsTheLookUp) {
    platform.version.block = fake::VersionBlock(7, 3, 0, 0);
    // Flipping the first byte of the fixed part leaves the size and the read intact, but the root
    // query refuses it.
    platform.version.block[offsetof(VersionRecord, fixed)] ^= 0xFF;
    VersionOutcome v = ReadVersion();
    EXPECT_GT(v.size, 0u);
    EXPECT_TRUE(v.read);
    EXPECT_FALSE(v.query);
}

TEST_F(SystemApiTest, VersionRecordCutShortCannotBeRead) {
    platform.version.block = fake::VersionBlock(7, 3, 0, 0);
    // The block is cut to 20 bytes: the size call still reports a whole record, while the read
    // fails.
    platform.version.block.resize(20);
    VersionOutcome v = ReadVersion();
    EXPECT_EQ(v.size, sizeof(VersionRecord));  // room for a whole record all the same
    EXPECT_FALSE(v.read);
}

TEST_F(SystemApiTest, VersionQueryOnlyKnowsTheRoot) {
    std::vector<std::uint8_t> block = fake::VersionBlock(1, 12, 0, 0);
    void* info = nullptr;
    UINT len = 0;
    // Only the root path "\\" is answered; a sub-block such as StringFileInfo is refused.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", &info, &len));
    EXPECT_TRUE(VerQueryValueA(block.data(), "\\", &info, &len));
}

// ---- Working directory ----

TEST_F(SystemApiTest, CurrentDirectoryFollowsTheWindowsContract) {
    platform.cwd.dir = "C:\\Flash";
    char buffer[260];
    // "C:\\Flash" has 8 characters, so the call returns 8, counted without the terminating NUL.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 8u);
    EXPECT_STREQ(buffer, "C:\\Flash");
    // A buffer of 8 has no room for the NUL, so the call returns the 9 bytes needed, NUL included.
    EXPECT_EQ(GetCurrentDirectoryA(8, buffer), 9u);  // too small: the size needed
    // With no directory set, the call fails and returns 0.
    platform.cwd.dir = std::nullopt;
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
}

TEST_F(SystemApiTest, ArgumentZeroComesFromTheProcess) {
    platform.process.path = "/opt/brennwerk/brennwerk";
    EXPECT_EQ(ProcessArgumentZero(), "/opt/brennwerk/brennwerk");
}

}  // namespace
}  // namespace bw

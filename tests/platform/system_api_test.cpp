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

constexpr const char* kSerialComm = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

class SystemApiTest : public ::testing::Test {
  protected:
    fake::FakePlatform platform;
    fake::RecordingObserver log;
    MessageLoop app;
};

// ---- Registry ----

class RegistryTest : public SystemApiTest {
  protected:
    RegistryTest() {
        platform.registry.SetString(kSerialComm, "\\Device\\Serial0", "COM1");
        platform.registry.SetDword(kSerialComm, "Number", 7);
    }
};

TEST_F(RegistryTest, OpensKeysCaseInsensitivelyWithOrWithoutLeadingBackslash) {
    for (const char* path :
         {"HARDWARE\\DEVICEMAP\\SERIALCOMM", "\\hardware\\devicemap\\serialcomm"}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS) << path;
        EXPECT_NE(key, nullptr);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, MissingKeyIsNotFound) {
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\Nowhere", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST_F(RegistryTest, QueryReportsSizeAndCopiesWhenItFits) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, kSerialComm, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "\\device\\serial0", nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 5u);

    char small[3] = {'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "\\Device\\Serial0", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(small, 3), "xxx");  // nothing written past or into a short buffer

    char data[16] = {};
    size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key, "\\Device\\Serial0", nullptr, &type,
                               reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(data, "COM1");
    EXPECT_EQ(size, 5u);

    EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExA(key, "PortName", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ClosedOrForeignHandlesAreInvalid) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, kSerialComm, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyA(key, "x", &sub), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, SubKeyOfAnOpenKey) {
    platform.registry.SetString(
        "SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\X\\0000\\Device Parameters", "PortName", "COM5");
    HKEY base = nullptr, key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS", &base),
              ERROR_FILE_NOT_FOUND);  // only keys with values exist in the fake
    platform.registry.AddKey("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS");
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS", &base),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyA(base, "X\\0000\\Device Parameters", &key), ERROR_SUCCESS);
    char data[8] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(
        RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(data, "COM5");
    RegCloseKey(key);
    RegCloseKey(base);
}

// ---- CompareStringA ----

struct CompareCase {
    const char* a;
    int na;
    const char* b;
    int nb;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const CompareCase& c) {
    return os << (c.a ? c.a : "null") << "/" << c.na << " vs " << c.b << "/" << c.nb;
}

class CompareStrings : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareStrings, ComparesBytewiseAndCaseSensitively) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, c.a, c.na, c.b, c.nb), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareStrings,
                         ::testing::Values(CompareCase{"COM5", -1, "COM5", -1, CSTR_EQUAL},
                                           CompareCase{"COM5", -1, "com5", -1, CSTR_LESS_THAN},
                                           CompareCase{"COM1", -1, "COM10", -1, CSTR_LESS_THAN},
                                           CompareCase{"COM9", -1, "COM10", -1, CSTR_GREATER_THAN},
                                           CompareCase{"COM5xyz", 4, "COM5", -1, CSTR_EQUAL},
                                           CompareCase{"", -1, "", 0, CSTR_EQUAL},
                                           CompareCase{"A", -2, "A", -1, 0},
                                           CompareCase{nullptr, -1, "A", -1, 0}));

// ---- Test opening ----

TEST_F(SystemApiTest, CreateFileProbesThePortAndLogsTheResult) {
    platform.probe.openable = {"\\\\.\\COM5"};
    HANDLE ok = CreateFileA("\\\\.\\COM5", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE bad = CreateFileA("\\\\.\\COM7", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(ok, INVALID_HANDLE_VALUE);
    EXPECT_EQ(bad, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CloseHandle(ok), 1);
    EXPECT_EQ(CloseHandle(ok), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"test_open \\\\.\\COM5 ok",
                                                   "test_open \\\\.\\COM7 failed"}));
}

// ---- Version information ----

struct VersionOutcome {
    DWORD size;
    BOOL read;
    BOOL query;
    std::uint32_t ms;
};

VersionOutcome ReadVersion() {
    VersionOutcome out{};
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
    EXPECT_EQ(v.ms, (7u << 16) | 3u);
}

TEST_F(SystemApiTest, VersionRecordAbsent) {
    platform.version.block.clear();
    EXPECT_EQ(ReadVersion().size, 0u);
}

TEST_F(SystemApiTest, VersionRecordWithWrongSignatureFailsTheLookUp) {
    platform.version.block = fake::VersionBlock(7, 3, 0, 0);
    platform.version.block[offsetof(VersionRecord, fixed)] ^= 0xFF;
    VersionOutcome v = ReadVersion();
    EXPECT_GT(v.size, 0u);
    EXPECT_TRUE(v.read);
    EXPECT_FALSE(v.query);
}

TEST_F(SystemApiTest, VersionRecordCutShortCannotBeRead) {
    platform.version.block = fake::VersionBlock(7, 3, 0, 0);
    platform.version.block.resize(20);
    VersionOutcome v = ReadVersion();
    EXPECT_EQ(v.size, sizeof(VersionRecord));  // room for a whole record all the same
    EXPECT_FALSE(v.read);
}

TEST_F(SystemApiTest, VersionQueryOnlyKnowsTheRoot) {
    std::vector<std::uint8_t> block = fake::VersionBlock(1, 12, 0, 0);
    void* info = nullptr;
    UINT len = 0;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", &info, &len));
    EXPECT_TRUE(VerQueryValueA(block.data(), "\\", &info, &len));
}

// ---- Working directory ----

TEST_F(SystemApiTest, CurrentDirectoryFollowsTheWindowsContract) {
    platform.cwd.dir = "C:\\Flash";
    char buffer[260];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 8u);
    EXPECT_STREQ(buffer, "C:\\Flash");
    EXPECT_EQ(GetCurrentDirectoryA(8, buffer), 9u);  // too small: the size needed
    platform.cwd.dir = std::nullopt;
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
}

TEST_F(SystemApiTest, ArgumentZeroComesFromTheProcess) {
    platform.process.path = "/opt/brennwerk/brennwerk";
    EXPECT_EQ(ProcessArgumentZero(), "/opt/brennwerk/brennwerk");
}

// ---- Sound ----

TEST_F(SystemApiTest, PlaySoundPlaysTheWholeImageFromMemory) {
    std::vector<std::uint8_t> wave(2002, 0x80);
    std::memcpy(wave.data(), "RIFF", 4);
    wave[4] = 1994 & 0xFF;
    wave[5] = 1994 >> 8;
    wave[6] = wave[7] = 0;
    EXPECT_EQ(PlaySoundA(wave.data(), nullptr, SND_ASYNC | SND_MEMORY), 1);
    ASSERT_EQ(platform.sound.played.size(), 1u);
    EXPECT_EQ(platform.sound.played[0], wave);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"tone 2002"}));
}

TEST_F(SystemApiTest, MessageBeepRingsTheBell) {
    EXPECT_EQ(MessageBeep(0), 1);
    EXPECT_EQ(platform.sound.beeps, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"beep"}));
}

// ---- Text files ----

std::string ReadAll(const std::string& path) {
    auto file = OpenTextFile(path);
    if (!file) return "<none>";
    std::string out;
    for (int c; (c = file->GetChar()) != -1;) out += static_cast<char>(c);
    EXPECT_EQ(file->GetChar(), -1);  // the end stays the end
    return out;
}

struct TextCase {
    std::string bytes;
    std::string seen;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    for (unsigned char ch : c.bytes)
        os << (ch >= 0x20 && ch < 0x7F ? std::string(1, static_cast<char>(ch))
                                       : "\\x" + std::to_string(ch));
    return os;
}

class TextMode : public SystemApiTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextMode, CarriageReturnsDroppedAndControlZEnds) {
    platform.files.files["C:\\Flash\\Firmware.mot"] = GetParam().bytes;
    EXPECT_EQ(ReadAll("C:\\Flash\\Firmware.mot"), GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(Bytes, TextMode,
                         ::testing::Values(TextCase{"S0\r\nS9\r\n", "S0\nS9\n"},
                                           TextCase{"a\rb", "ab"},
                                           TextCase{std::string("S2\x1AS9", 5), "S2"},
                                           TextCase{std::string("\x1A", 1), ""},
                                           TextCase{std::string("a\0b", 3), std::string("a\0b", 3)},
                                           TextCase{"\xE4\xFF", "\xE4\xFF"}));

TEST_F(SystemApiTest, MissingFileCannotBeOpened) {
    EXPECT_EQ(ReadAll("C:\\Flash\\Firmware.mot"), "<none>");
    EXPECT_EQ(PathSeparator(), '\\');
}

// ---- The end ----

TEST_F(SystemApiTest, ExitProcessThrowsTheHalt) {
    try {
        ExitProcess(0);
        FAIL() << "ExitProcess returned";
    } catch (const ProcessHalt& h) {
        EXPECT_EQ(h.code, 0);
    }
    EXPECT_EQ(app.Halted(), HaltReason::ProcessExit);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"exit 0"}));
}

}  // namespace
}  // namespace bw

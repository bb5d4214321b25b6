// The operating-system services on Win32, against keys and device names the tests add.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/comport.h"
#include "platform/win32/win32_backend.h"
#include "ports/converter_key.h"
#include "support/fake_platform.h"
#include "support_win32.h"

namespace bw {
namespace {

const std::string kTestKey = "Software\\BrennwerkTest";
const std::string kSerialMap = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
const std::string kConverterKey =
    "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+BW123456A\\0000\\Device "
    "Parameters";

std::string Text(const RegValue& v) {
    return std::string(v.data.begin(), std::find(v.data.begin(), v.data.end(), 0));
}

class Win32Registry : public ::testing::Test {
  protected:
    void SetUp() override { wintest::DeleteTree(kTestKey); }
    void TearDown() override { wintest::DeleteTree(kTestKey); }
    std::unique_ptr<Registry> registry = MakeWin32Registry();
};

TEST_F(Win32Registry, ReadsValuesInTheSystemsOrderWithTypesAndTerminatedStrings) {
    ASSERT_TRUE(wintest::AddString(kTestKey, "\\Device\\Serial7", "COM7"));
    ASSERT_TRUE(wintest::AddDword(kTestKey, "Count", 3));
    ASSERT_TRUE(wintest::AddString(kTestKey, "\\Device\\Serial2", "COM2"));
    auto values = registry->ReadKey(kTestKey);
    ASSERT_TRUE(values.has_value());
    std::vector<std::string> names;
    for (const RegValue& v : *values) names.push_back(v.name);
    // Windows keeps the order of creation, Wine sorts by name: the system's own order counts.
    EXPECT_EQ(names, wintest::ValueNames(kTestKey));
    ASSERT_EQ(values->size(), 3u);
    for (const RegValue& v : *values) {
        if (v.name == "\\Device\\Serial7") {
            EXPECT_EQ(v.type, REG_SZ);
            EXPECT_EQ(v.data, (std::vector<std::uint8_t>{'C', 'O', 'M', '7', 0}));
        } else if (v.name == "Count") {
            EXPECT_EQ(v.type, REG_DWORD);
            EXPECT_EQ(v.data, (std::vector<std::uint8_t>{3, 0, 0, 0}));
        } else {
            EXPECT_EQ(Text(v), "COM2");
        }
    }
}

TEST_F(Win32Registry, IgnoresALeadingBackslashAndReportsAMissingKey) {
    ASSERT_TRUE(wintest::AddString(kTestKey, "PortName", "COM9"));
    auto values = registry->ReadKey("\\" + kTestKey);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(Text(values->at(0)), "COM9");
    EXPECT_FALSE(registry->ReadKey(kTestKey + "\\Missing").has_value());
}

TEST_F(Win32Registry, AnEmptyKeyHasNoValues) {
    ASSERT_TRUE(wintest::AddString(kTestKey + "\\Empty", "x", "y"));
    wintest::DeleteValue(kTestKey + "\\Empty", "x");
    auto values = registry->ReadKey(kTestKey + "\\Empty");
    ASSERT_TRUE(values.has_value());
    EXPECT_TRUE(values->empty());
}

// The program's own calls, served by the Win32 registry: the converter's key and the map of
// serial ports, as the port search reads them.
class Win32RegistryThroughProgramCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        platform.registry = registry.get();
        InstallPlatform(platform);
    }
    void TearDown() override {
        wintest::DeleteTree("System\\CurrentControlSet\\Enum\\FTDIBUS");
        wintest::DeleteValue(kSerialMap, "\\Device\\BrennwerkTest");
    }
    fake::FakePlatform fake;
    Platform platform = fake.Wiring();
    std::unique_ptr<Registry> registry = MakeWin32Registry();
};

TEST_F(Win32RegistryThroughProgramCalls, ReadsThePortNameOfTheConvertersKey) {
    ASSERT_TRUE(wintest::AddString(kConverterKey, "PortName", "COM5"));
    EXPECT_EQ(ReadMachineString(kConverterKey, "PortName"), "COM5");
    EXPECT_EQ(ReadMachineString(kConverterKey, "portname"), "COM5");
}

TEST_F(Win32RegistryThroughProgramCalls, AMissingConverterKeyDoesNotOpen) {
    EXPECT_EQ(ReadMachineString(kConverterKey, "PortName"), std::nullopt);
}

// The port search's key for converter names of every kind, in a prefix whose keys are made as
// the converter's driver makes them on Windows: the key of the 9 characters after the prefix,
// or, when no key has that name, the key of the whole part up to the next '#'.
TEST_F(Win32RegistryThroughProgramCalls, TheConvertersKeyIsFoundForSerialNumbersOfAnyLength) {
    const std::string enum_key = "System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+";
    const auto key_of = [&](const std::string& part) {
        return enum_key + part + "\\0000\\Device Parameters";
    };
    ASSERT_TRUE(wintest::AddString(key_of("A6008isPA"), "PortName", "COM5"));
    ASSERT_TRUE(wintest::AddString(key_of("AB12A"), "PortName", "COM6"));
    ASSERT_TRUE(wintest::AddString(key_of("FT12345678ABA"), "PortName", "COM7"));
    ASSERT_TRUE(wintest::AddString(key_of("6&34b56dd7&0&4"), "PortName", "COM8"));
    ASSERT_TRUE(wintest::AddString(key_of("XY1234567"), "PortName", "COM9"));
    ASSERT_TRUE(wintest::AddString(key_of("XY12345678ZA"), "PortName", "COM10"));
    const struct {
        const char* name_part;  // what follows the prefix in the device name
        const char* port;       // "" when no key opens
    } kCases[] = {
        {"A6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", "COM5"},
        {"AB12A#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", "COM6"},
        {"FT12345678ABA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", "COM7"},
        {"6&34b56dd7&0&4#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", "COM8"},
        {"6&34B56DD7&0&4#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", "COM8"},
        {"XY12345678ZA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", "COM9"},  // 9 first
        {"6&34b56dd7&0&5#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", ""},
        {"B6008isPA#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name_part);
        const auto parts = ConverterPartsOf(std::string(kConverterPrefix) + c.name_part);
        ASSERT_TRUE(parts);
        const auto values = ReadConverterKey(*parts);
        if (*c.port == 0) {
            EXPECT_FALSE(values);
            continue;
        }
        ASSERT_TRUE(values);
        EXPECT_EQ(ValueText(*values, "PortName"), c.port);
    }
}

TEST_F(Win32RegistryThroughProgramCalls, TheSerialPortMapListsAnAddedPort) {
    ASSERT_TRUE(wintest::AddString(kSerialMap, "\\Device\\BrennwerkTest", "COM42"));
    const std::vector<std::string> ports = SerialPortNames();
    EXPECT_NE(std::find(ports.begin(), ports.end(), "COM42"), ports.end());
}

TEST(Win32DeviceNamespace, ListsDrivesAndAnAddedName) {
    ASSERT_TRUE(wintest::DefineDeviceName("BWT7", "\\Device\\Null"));
    auto names = MakeWin32DeviceNamespace()->Names();
    wintest::RemoveDeviceName("BWT7", "\\Device\\Null");
    ASSERT_TRUE(names.has_value());
    EXPECT_NE(std::find(names->begin(), names->end(), "C:"), names->end());
    EXPECT_NE(std::find(names->begin(), names->end(), "BWT7"), names->end());
    auto after = MakeWin32DeviceNamespace()->Names();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(std::find(after->begin(), after->end(), "BWT7"), after->end());
}

TEST(Win32PortProbe, AMissingPortDoesNotOpen) {
    EXPECT_FALSE(MakeWin32PortProbe()->CanOpen("\\\\.\\COM199"));
}

// A port that another opener holds. Wine does not keep serial devices exclusive, so the script
// gives the held port a plain file behind its COM name, where Wine checks the sharing modes:
// the other opener shares reading and writing, the test opening shares nothing and fails.
TEST(Win32PortProbe, AHeldPortDoesNotOpenAndAReleasedOneDoes) {
    const char* held = std::getenv("BW_HELD_COM");
    if (!held) GTEST_SKIP() << "no COM port to hold (BW_HELD_COM)";
    const std::string path = std::string("\\\\.\\") + held;
    auto probe = MakeWin32PortProbe();
    void* other = wintest::Hold(path);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(probe->CanOpen(path));
    wintest::Release(other);
    EXPECT_TRUE(probe->CanOpen(path));
}

TEST(Win32VersionInfo, TheExecutablesResourceGivesVersion73InGerman) {
    const ExecutableVersion expected{
        ExecutableVersion::State::kRead, {7, 3, 0, 0}, kVersionLanguageGerman};
    // Named by its path, and the running executable when no file is named.
    EXPECT_EQ(MakeWin32VersionInfo(wintest::OwnExecutablePath())->Read(), expected);
    EXPECT_EQ(MakeWin32VersionInfo()->Read(), expected);
}

TEST(Win32VersionInfo, AFileWithoutVersionInformationHasNone) {
    const std::string path = wintest::TempFilePath("bw-no-version.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("no resources here", f);
    std::fclose(f);
    for (const std::string& file : {path, path + ".missing"})
        EXPECT_EQ(MakeWin32VersionInfo(file)->Read().state, ExecutableVersion::State::kNone)
            << file;
    std::remove(path.c_str());
}

TEST(Win32Services, WorkingDirectoryIsTheSystemsCurrentOne) {
    auto cwd = MakeWin32WorkingDirectory()->Current();
    ASSERT_TRUE(cwd.has_value());
    EXPECT_EQ(*cwd, wintest::CurrentDirectory());
}

TEST(Win32Services, FilesAreReadAsRawBytesWithBackslashPaths) {
    const std::string path = wintest::TempFilePath("bw-bytes.txt");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("S2\r\n\x1a!", 1, 6, f);
    std::fclose(f);
    auto files = MakeWin32Files();
    EXPECT_EQ(files->PathSeparator(), '\\');
    auto source = files->OpenRead(path);
    ASSERT_NE(source, nullptr);
    std::string bytes;
    for (int c; (c = source->Next()) >= 0;) bytes += static_cast<char>(c);
    EXPECT_EQ(bytes, std::string("S2\r\n\x1a!", 6));
    EXPECT_EQ(files->OpenRead(path + ".missing"), nullptr);
    std::remove(path.c_str());
}

// Folders named in scripts outside the system's code page (a Polish or Czech name on a German
// PC): the working folder is read, and the firmware file in it opened, by their UTF-16 names.
TEST(Win32Services, FoldersNamedInOtherScriptsAreReadAndTheirFilesOpened) {
    const std::string before = wintest::CurrentDirectory();
    for (const std::string name : {"Łódź", "Praha-Žižkov", "東京"}) {
        SCOPED_TRACE(name);
        const std::string folder = wintest::TempFilePath("bw-" + name);
        const std::string file = folder + "\\Firmware.mot";
        ASSERT_TRUE(wintest::MakeFolder(folder));
        ASSERT_TRUE(wintest::WriteWholeFile(file, "S0\r\n"));
        ASSERT_TRUE(wintest::EnterFolder(folder));
        const std::optional<std::string> cwd = MakeWin32WorkingDirectory()->Current();
        wintest::EnterFolder(before);
        EXPECT_EQ(cwd.value_or("(none)"), folder);
        std::string bytes;
        if (auto source = MakeWin32Files()->OpenRead(file)) {
            for (int c; (c = source->Next()) >= 0;) bytes += static_cast<char>(c);
        }
        EXPECT_EQ(bytes, "S0\r\n");
        wintest::RemoveFileAndFolder(file, folder);
    }
}

TEST(Win32Services, TheExecutablePathIsTheFullPath) {
    EXPECT_EQ(MakeWin32Process()->ExecutablePath(), wintest::OwnExecutablePath());
}

TEST(Win32Services, PriorityIsRaisedWhileAPortIsOpenAndRestoredAfter) {
    auto process = MakeWin32Process();
    ASSERT_EQ(wintest::PriorityClass(), wintest::Priority::Normal);
    process->RaisePriority();
    const auto raised = wintest::PriorityClass();
    EXPECT_TRUE(raised == wintest::Priority::RealTime || raised == wintest::Priority::High);
    process->RestorePriority();
    EXPECT_EQ(wintest::PriorityClass(), wintest::Priority::Normal);
}

// A short WAVE image in memory: 8-bit mono at 22050 samples per second, as the alert tone.
std::vector<std::uint8_t> WaveImage(std::uint32_t samples) {
    auto le32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
    };
    std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F'};
    le32(w, 36 + samples);
    for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<std::uint8_t>(c));
    le32(w, 16);
    w.insert(w.end(), {1, 0, 1, 0});  // PCM, mono
    le32(w, 22050);
    le32(w, 22050);
    w.insert(w.end(), {1, 0, 8, 0});  // block align 1, 8 bits
    for (char c : std::string("data")) w.push_back(static_cast<std::uint8_t>(c));
    le32(w, samples);
    for (std::uint32_t i = 0; i < samples; ++i) w.push_back(i % 6 < 3 ? 223 : 31);
    return w;
}

TEST(Win32Services, SoundReturnsAtOnceAlsoWithoutADevice) {
    static const std::vector<std::uint8_t> wave = WaveImage(1956);  // lives while it plays
    auto sound = MakeWin32Sound();
    const auto start = std::chrono::steady_clock::now();
    sound->PlayAsync(wave.data(), wave.size());
    sound->Beep();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

}  // namespace
}  // namespace bw

// The Windows program's command line: what brennwerk.exe answers in boxes, and which command
// lines start its window with which options in force; the converter list and the --serial
// choice against converters left in the prefix as their driver leaves them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/windowed_start.h"
#include "options/program_options.h"
#include "platform/win32/win32_backend.h"
#include "ports/converter_choice.h"
#include "ports/converter_list.h"
#include "ports/converter_scan.h"
#include "ports/port_filter.h"
#include "ports/port_search.h"
#include "support/fake_platform.h"
#include "support_win32.h"

namespace bw {
namespace {

// None means Run never called show_box.
enum class Box { None, Error, Information };

// One run of the entry: the boxes it showed and whether the window started.
struct Outcome {
    Box box = Box::None;
    std::string caption, text;
    // Counts show_box calls, so a test can require exactly one box, not just the last one.
    int boxes = 0;
    // Stays -1 only if RunWindowedCommandLine never returned; each Run sets it.
    int exit_code = -1;
    // Set only by run_window, so it stays false whenever the entry answered with a box instead.
    bool window = false;
    ProgramOptions options;  // those the window started with
};

// Replaces the entry's system-facing parts with lambdas, so a command line is run without a real
// window, box or converter.
class WindowedCommandLine : public ::testing::Test {
  protected:
    // A fresh WindowedEntry is built for each call. The show_box and run_window lambdas capture
    // out by reference, which is valid only for the duration of RunWindowedCommandLine.
    // list_converters calls the converters member at call time, so a test that reassigns it before
    // Run changes the listing.
    Outcome Run(const std::vector<std::string>& arguments) {
        Outcome out;
        WindowedEntry entry;
        entry.version = version.get();
        entry.show_box = [&out](bool error, const std::string& caption, const std::string& text) {
            out.box = error ? Box::Error : Box::Information;
            out.caption = caption;
            out.text = text;
            ++out.boxes;
        };
        entry.list_converters = [this](const ProgramOptions&) { return converters(); };
        entry.run_window = [&out](const ProgramOptions& options) {
            out.window = true;
            out.options = options;
            return 0;
        };
        out.exit_code = RunWindowedCommandLine(arguments, entry);
        return out;
    }

    std::unique_ptr<VersionInfo> version = MakeWin32VersionInfo();  // this exe's own resources
    // One converter line with the fields separated by tabs: serial number, port, USB location. The
    // --list case expects exactly this line under its heading.
    std::function<std::vector<std::string>()> converters = [] {
        return std::vector<std::string>{"A6008isP\tCOM7\tPort_#0002.Hub_#0001"};
    };
};

struct Case {
    std::vector<std::string> arguments;
    Box box;
    // Matched as a substring, so a case names only the part of the text it is about.
    std::string text;  // a part of the box's text
    int exit_code;
    bool window;
};

TEST_F(WindowedCommandLine, AnswersInBoxesOrStartsTheWindow) {
    // The cases keep a pattern: exit 0 with no box when the window starts, exit 0 with an
    // information box for an answer, and exit 2 with an error box for a bad command line. The
    // mixed --serial/--list/--fast case is refused as an error.
    const Case kCases[] = {
        {{}, Box::None, "", 0, true},
        {{"--serial", "A6008isP"}, Box::None, "", 0, true},
        {{"--port", "\\\\.\\COM7", "--fast"}, Box::None, "", 0, true},
        {{"--help"}, Box::Information, "Aufruf: brennwerk.exe [OPTIONEN]", 0, false},
        {{"--port", "COM7", "--help"}, Box::Information, "(COM7 oder \\\\.\\COM7)", 0, false},
        {{"--version"}, Box::Information, "Brennwerk 7.3.0.0", 0, false},
        {{"--list"},
         Box::Information,
         "USB-Seriell-Wandler (Seriennummer, Port, USB-Ort):\nA6008isP\tCOM7\tPort_#0002.Hub_#0001",
         0,
         false},
        {{"-V"}, Box::Information, "Brennwerk 7.3.0.0", 0, false},
        {{"--serial=A6008isP", "--list", "--fast"}, Box::Error, "passt nicht dazu", 2, false},
        {{"--verbos"}, Box::Error, "brennwerk: unbekannte Option \"--verbos\"", 2, false},
        {{"--serial"}, Box::Error, "brennwerk: Option \"--serial\" braucht einen Wert.", 2, false},
        {{"--fast", "--fast"}, Box::Error, "\"--fast\" ist doppelt angegeben", 2, false},
        {{"--text"}, Box::Error, "brennwerk: --text gibt es nur in brennwerk-cli.exe", 2, false},
        {{"--summary", "C:\\Bench\\runs.jsonl"},
         Box::Error,
         "brennwerk: --summary gibt es nur in brennwerk-cli.exe",
         2,
         false},
        {{"C:\\gibt\\es\\nicht"}, Box::Error, "\"C:\\gibt\\es\\nicht\" gibt es nicht.", 2, false},
        {{"C:\\", "D:\\"}, Box::Error, "zu viele Angaben", 2, false},
    };
    // SCOPED_TRACE prints the arguments of the failing case, since each case shares the same
    // expectations.
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const Outcome out = Run(c.arguments);
        EXPECT_EQ(out.exit_code, c.exit_code);
        EXPECT_EQ(out.window, c.window);
        EXPECT_EQ(out.box, c.box);
        // A box is expected exactly once when one is due, and never when the window starts.
        EXPECT_EQ(out.boxes, c.box == Box::None ? 0 : 1);
        if (c.box == Box::None) continue;
        EXPECT_EQ(out.caption, c.box == Box::Error ? "Fehler" : "Information");
        EXPECT_NE(out.text.find(c.text), std::string::npos) << out.text;
        if (c.box == Box::Error) {
            // Error boxes must hold their message on a single line, while information boxes such
            // as --help may span several.
            EXPECT_EQ(out.text.find('\n'), std::string::npos) << out.text;
        }
    }
}

TEST_F(WindowedCommandLine, TheWindowStartsWithTheOptionsGiven) {
    const Outcome out = Run({"--port", "COM7", "--serial", "A6008isP", "--fast"});
    ASSERT_TRUE(out.window);
    EXPECT_EQ(out.options.serial, "A6008isP");
    EXPECT_EQ(out.options.port, "COM7");
    EXPECT_TRUE(out.options.fast);
}

// brennwerk-cli.exe takes --text, which the windowed exe refuses: it runs the terminal face
// anyway. Its other answers are the windowed exe's, under its own name.
TEST_F(WindowedCommandLine, TheConsoleTwinTakesTextAndNamesItself) {
    // The same options object is passed to every call. A nullopt answer means the program goes on
    // to run with what was parsed, and the test reads those options after each such call.
    ProgramOptions options;
    const auto answer = [&](const std::vector<std::string>& arguments) {
        return AnswerCommandLine(arguments, *version, CommandLineSystem::WindowsConsole, options);
    };
    // The windowed exe refuses --text with exit 2, but here it is accepted and parsing continues
    // to the port.
    EXPECT_FALSE(answer({"--text", "--port", "COM7"}));
    EXPECT_TRUE(options.text);
    EXPECT_EQ(options.port, "COM7");
    const std::optional<CommandLineAnswer> help = answer({"--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(help->exit_code, 0);
    EXPECT_NE(help->text.find("Aufruf: brennwerk-cli.exe"), std::string::npos) << help->text;
    // --summary with --since and two files is accepted as well; the files that follow are
    // collected in record_files in the order given.
    EXPECT_FALSE(answer({"--summary", "--since", "2026-03-01", "a.jsonl", "b.jsonl"}));
    EXPECT_TRUE(options.summary);
    EXPECT_EQ(options.record_files, (std::vector<std::string>{"a.jsonl", "b.jsonl"}));
    // A repeated option is still refused with exit 2, as in the windowed exe.
    const std::optional<CommandLineAnswer> twice = answer({"--text", "--text"});
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->exit_code, 2);
}

// A script or a launcher must tell an empty bench from a full one: exit status 1.
TEST_F(WindowedCommandLine, AListWithoutConvertersSaysSoAndEndsWithOne) {
    // Reassigned before Run, which reads the member only when list_converters is called.
    converters = [] { return std::vector<std::string>{}; };
    const Outcome out = Run({"--list"});
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_FALSE(out.window);
    EXPECT_EQ(out.box, Box::Error);
    EXPECT_EQ(out.text, "Kein USB-Seriell-Wandler gefunden.");
}

// A Firmware.mot dropped onto the exe: its folder, umlauts and blanks included, becomes the
// working directory.
TEST_F(WindowedCommandLine, ADroppedFirmwareFileStartsInItsFolder) {
    namespace fs = std::filesystem;
    // A u8string keeps the umlauts and the blank as UTF-8, independent of the compiler's source
    // charset.
    const std::u8string name = u8"Prüfstand Süd";
    const fs::path folder = fs::temp_directory_path() / fs::path(name);
    fs::create_directories(folder);
    {
        // _wfopen takes the wide path, so the umlauts survive the creation of the file.
        std::FILE* f = _wfopen((folder / "Firmware.mot").c_str(), L"w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    const fs::path before = fs::current_path();
    // The path is quoted because the folder name holds a blank; unquoted, it would split into two
    // arguments.
    const std::wstring command =
        L"\"C:\\Brennwerk\\brennwerk.exe\" \"" + (folder / "Firmware.mot").wstring() + L"\"";
    const std::vector<std::string> arguments = Win32ArgumentsOf(command);
    // Win32ArgumentsOf drops argument zero, the exe's own path, so only the dropped file remains.
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_NE(arguments[0].find("Prüfstand Süd\\Firmware.mot"), std::string::npos) << arguments[0];
    const Outcome out = Run(arguments);
    // The directory is read before it is restored, and restored before any expectation, so a
    // failure does not leave the process inside a folder that remove_all then deletes.
    const fs::path now = fs::current_path();
    fs::current_path(before);
    // Compared before remove_all, while the folder still exists for fs::equivalent to check.
    const bool entered = fs::equivalent(now, folder);
    fs::remove_all(folder);
    EXPECT_TRUE(out.window);
    EXPECT_EQ(out.boxes, 0) << out.text;
    EXPECT_TRUE(entered);
}

TEST(Win32ArgumentsOf, SplitsAsTheSystemDoesAndSkipsArgumentZero) {
    EXPECT_EQ(Win32ArgumentsOf(L"brennwerk.exe --serial A6008isP --port \\\\.\\COM7"),
              (std::vector<std::string>{"--serial", "A6008isP", "--port", "\\\\.\\COM7"}));
    // Inside quotes, the blanks and the & stay in one argument, and the umlauts come back as
    // UTF-8.
    EXPECT_EQ(Win32ArgumentsOf(L"\"C:\\Programme\\brennwerk.exe\" \"D:\\Böden & Öfen\\x\""),
              (std::vector<std::string>{"D:\\Böden & Öfen\\x"}));
    EXPECT_EQ(Win32ArgumentsOf(L"brennwerk.exe"), (std::vector<std::string>{}));
    // An empty command line, with no argument zero, also yields no arguments.
    EXPECT_EQ(Win32ArgumentsOf(L""), (std::vector<std::string>{}));
}

// Two converters in the prefix, as their driver leaves them: the device names, the keys with
// their ports, and the USB key with the location of one of them.
class Win32TwoConverters : public ::testing::Test {
  protected:
    static constexpr const char* kSerials[2] = {"BW000001", "BW000002"};
    static constexpr const char* kPorts[2] = {"COM7", "COM8"};
    static constexpr const char* kLocation = "Port_#0002.Hub_#0001";

    // The name the driver's device link carries: the serial number followed by "A", an instance
    // number, and an interface identifier in braces. This is what the long device name is created
    // under, and what the device namespace lists.
    static std::string DeviceName(const std::string& serial) {
        return "FTDIBUS#VID_0403+PID_6001+" + serial +
               "A#0000#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
    }

    // Each converter gets a PortName value under its FTDIBUS key and a long device link to
    // \Device\Null. Only the first gets a LocationInformation value, so the second shows "-" as
    // its location. The fake platform is then wired with the real registry and device namespace.
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            const std::string serial = kSerials[i];
            ASSERT_TRUE(
                wintest::AddString("System\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+" +
                                       serial + "A\\0000\\Device Parameters",
                                   "PortName", kPorts[i]));
            links[i] = wintest::AddLongDeviceName(DeviceName(serial), "\\Device\\Null");
            ASSERT_TRUE(links[i]) << DeviceName(serial);
        }
        ASSERT_TRUE(
            wintest::AddString(ConverterUsbKeyPath(kSerials[0]), "LocationInformation", kLocation));
        platform.registry = registry.get();
        platform.devices = devices.get();
        InstallPlatform(platform);
        // Which of the two the system lists first decides which is "the second".
        const std::vector<std::string> names =
            devices->Names().value_or(std::vector<std::string>{});
        // The position of a converter's link in the system's list. find returns end for a missing
        // name, which gives names.size(), so the two ASSERT_LT checks require both links to be
        // listed.
        const auto at = [&](int i) {
            return std::find(names.begin(), names.end(), DeviceName(kSerials[i])) - names.begin();
        };
        ASSERT_LT(at(0), static_cast<std::ptrdiff_t>(names.size()));
        ASSERT_LT(at(1), static_cast<std::ptrdiff_t>(names.size()));
        // The converter listed later is "the second": if BW000002 sits at index 3 and BW000001 at
        // index 5, then at(0) = 5 and at(1) = 3, so second = 0.
        second = at(0) < at(1) ? 1 : 0;
    }

    // Links are closed first, which removes the names; null entries from a failed SetUp are
    // skipped by RemoveLongDeviceName. Missing registry keys are ignored, so cleanup runs safely
    // after a partial setup.
    void TearDown() override {
        for (void* link : links) wintest::RemoveLongDeviceName(link);
        wintest::DeleteTree("System\\CurrentControlSet\\Enum\\FTDIBUS");
        wintest::DeleteTree("System\\CurrentControlSet\\Enum\\USB\\VID_0403&PID_6001");
    }

    std::string Line(int i) const {
        // The line --list prints for converter i: Line(1) gives "BW000002\tCOM8\t-".
        return std::string(kSerials[i]) + "\t" + kPorts[i] + "\t" + (i == 0 ? kLocation : "-");
    }

    // The converter the port search takes under `options`.
    std::optional<std::string> Chosen(const ProgramOptions& options = {}) const {
        // The names are read afresh on each call. ConverterPortNameOf supplies each name's port,
        // which the --port filter is matched against.
        return ChooseConverter(devices->Names().value_or(std::vector<std::string>{}),
                               FilterOf(options), ConverterPortNameOf);
    }

    fake::FakePlatform fake;
    Platform platform = fake.Wiring();
    std::unique_ptr<Registry> registry = MakeWin32Registry();
    std::unique_ptr<DeviceNamespace> devices = MakeWin32DeviceNamespace();
    // Stay null until SetUp creates the links, and TearDown closes only those that exist.
    void* links[2] = {nullptr, nullptr};
    // Replaced in SetUp by the system's order; 1 - second is then the converter listed first.
    int second = 1;
};

TEST_F(Win32TwoConverters, TheListBoxNamesBothInTheSystemsOrder) {
    std::string text;
    WindowedEntry entry;
    const std::unique_ptr<VersionInfo> version = MakeWin32VersionInfo();
    entry.version = version.get();
    entry.show_box = [&text](bool, const std::string&, const std::string& shown) { text = shown; };
    entry.list_converters = [](const ProgramOptions& options) {
        return ListConverters(FilterOf(options));
    };
    // Returns 1, so a window started by mistake shows as exit code 1 instead of the 0 that --list
    // gives.
    entry.run_window = [](const ProgramOptions&) { return 1; };
    const int first = 1 - second;
    EXPECT_EQ(RunWindowedCommandLine({"--list"}, entry), 0);
    // Both lines in the system's order, joined by a newline, so the listing must keep that order.
    const std::string both = Line(first) + "\n" + Line(second);
    EXPECT_NE(text.find(both), std::string::npos) << text;
    // A --serial filter limits the listing to the named converter, and the first no longer
    // appears.
    EXPECT_EQ(RunWindowedCommandLine({"--list", "--serial", kSerials[second]}, entry), 0);
    EXPECT_NE(text.find(Line(second)), std::string::npos) << text;
    EXPECT_EQ(text.find(Line(first)), std::string::npos) << text;
}

TEST_F(Win32TwoConverters, SerialOrPortChoosesTheSecond) {
    EXPECT_EQ(Chosen(), DeviceName(kSerials[1 - second]));  // without options: the first
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--serial", kSerials[second]},
          std::vector<std::string>{"--port", std::string("\\\\.\\") + kPorts[second]},
          std::vector<std::string>{"--serial", kSerials[second], "--port", kPorts[second]}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_EQ(Chosen(ParseProgramOptions(arguments).options), DeviceName(kSerials[second]));
    }
    // When the serial number and the port name different converters, none is chosen.
    EXPECT_EQ(
        Chosen(ParseProgramOptions({"--serial", kSerials[second], "--port", kPorts[1 - second]})
                   .options),
        std::nullopt);  // both must match
}

}  // namespace
}  // namespace bw

/*
 * Checks how the command line becomes an action. ParseCommandLine takes the arguments and a
 * path-kind lookup, and returns Start with a folder, ShowVersion, ShowHelp, or Refuse with a
 * one-line message. A table of cases drives the parse test against a fake disk. The usage texts
 * are searched for the spellings each system must show or leave out. AnswerCommandLine is fed a
 * fixed version to check the --version reply and its exit code.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bw {
namespace {

using Action = CommandLine::Action;

// What the fake disk holds.
PathKind KindOf(const std::string& path) {
    // Only these paths exist; any other path is Missing. "-fw" is a real folder here, so the cases
    // show that it is still taken as an option unless "--" comes before it.
    static const std::map<std::string, PathKind> disk = {
        {"/home/op/fw", PathKind::Folder},
        {"fw", PathKind::Folder},
        {"-fw", PathKind::Folder},
        {"/home/op/fw/Firmware.mot", PathKind::File},
        {"Firmware.mot", PathKind::File},
        {"/home/op/fw/Neu.mot", PathKind::File},
        {"/home/op/fw/firmware.mot", PathKind::File},
    };
    auto it = disk.find(path);
    return it == disk.end() ? PathKind::Missing : it->second;
}

// The folder is compared in every case and is empty for all but Start. The message is only a
// fragment, and it is checked only for Refuse.
struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string folder;   // for Start
    std::string message;  // for Refuse: a part of the message
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, Parse) {
    const Case& c = GetParam();
    const CommandLine got = ParseCommandLine(c.arguments, KindOf);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.folder, c.folder);
    // A refusal must contain the expected fragment, begin with "brennwerk: " (rfind at position 0
    // tests the prefix) and hold no line break.
    if (c.action == Action::Refuse) {
        EXPECT_NE(got.message.find(c.message), std::string::npos) << got.message;
        EXPECT_EQ(got.message.rfind("brennwerk: ", 0), 0u) << got.message;
        EXPECT_EQ(got.message.find('\n'), std::string::npos) << "one line: " << got.message;
    }
}

// A file argument starts on its folder, and a bare Firmware.mot starts on ".". --version wins over
// a folder given with it. An unknown option is refused even when a folder follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        // arguments                                action             folder  message
        Case{{}, Action::Start, "", ""}, Case{{"/home/op/fw"}, Action::Start, "/home/op/fw", ""},
        Case{{"fw"}, Action::Start, "fw", ""},
        Case{{"/home/op/fw/Firmware.mot"}, Action::Start, "/home/op/fw", ""},
        Case{{"Firmware.mot"}, Action::Start, ".", ""},
        Case{{"--", "-fw"}, Action::Start, "-fw", ""},
        Case{{"--version"}, Action::ShowVersion, "", ""},
        Case{{"--help"}, Action::ShowHelp, "", ""}, Case{{"-h"}, Action::ShowHelp, "", ""},
        Case{{"fw", "--version"}, Action::ShowVersion, "", ""},
        Case{{"--verbos"}, Action::Refuse, "", "unbekannte Option \"--verbos\""},
        Case{{"-x", "fw"}, Action::Refuse, "", "unbekannte Option \"-x\""},
        Case{{"-fw"}, Action::Refuse, "", "unbekannte Option \"-fw\""},
        Case{{"/home/op/gone"}, Action::Refuse, "", "\"/home/op/gone\" gibt es nicht"},
        Case{{"/home/op/gone/Firmware.mot"}, Action::Refuse, "", "gibt es nicht"},
        // Brennwerk programs its folder's Firmware.mot, never another file it was opened on.
        Case{{"/home/op/fw/Neu.mot"}, Action::Refuse, "", "ist nicht Firmware.mot"},
        Case{{"/home/op/fw/firmware.mot"}, Action::Refuse, "", "ist nicht Firmware.mot"},
        Case{{"fw", "/home/op/fw"}, Action::Refuse, "", "zu viele Angaben"},
        Case{{""}, Action::Refuse, "", "leerer Pfad"},
        // The program's options go with a folder, before or after it.
        Case{{"--text", "fw"}, Action::Start, "fw", ""},
        Case{{"fw", "--fast"}, Action::Start, "fw", ""},
        Case{{"--serial"}, Action::Refuse, "", "\"--serial\" braucht einen Wert"},
        Case{{"--text", "fw", "--text"}, Action::Refuse, "", "\"--text\" ist doppelt"}));

TEST(CommandLine, UsageNamesTheFormsAndOptions) {
    const std::string usage = UsageText();
    for (const char* part : {"brennwerk [OPTIONEN] [ORDNER | ORDNER/Firmware.mot]", "--help",
                             "--version", "--text", "--serial S", "--port P", "--list", "--fast"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

// A windowed exe's usage names its own spellings and leaves out the terminal face it lacks.
TEST(CommandLine, WindowsUsageNamesWindowsPortsAndPaths) {
    const std::string usage = UsageText(CommandLineSystem::Windows);
    for (const char* part :
         {"brennwerk.exe [OPTIONEN] [ORDNER | ORDNER\\Firmware.mot]", "(COM7 oder \\\\.\\COM7)",
          "--serial S", "--list", "--fast", "--help", "--version"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // The windowed Windows usage must not mention Linux device names or --text.
    for (const char* absent : {"ttyUSB", "/dev/", "--text"})
        EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
}

// The console twin names itself, takes --text (it always runs the terminal face) and tells
// the exit codes a batch file reads from %ERRORLEVEL%.
TEST(CommandLine, WindowsConsoleUsageNamesTheConsoleProgramAndItsExitCodes) {
    const std::string usage = UsageText(CommandLineSystem::WindowsConsole);
    for (const char* part : {"Aufruf: brennwerk-cli.exe [OPTIONEN] [ORDNER | ORDNER\\Firmware.mot]",
                             "(COM7 oder \\\\.\\COM7)", "--text",
                             "0 Erfolg, 1 Fehlermeldung, 2 Aufruf falsch", "--list", "--fast"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    for (const char* absent : {"ttyUSB", "/dev/", "im Fenster"})
        EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
}

// Hands AnswerCommandLine a fixed version instead of one read from the executable, so every read
// state can be tried.
class GivenVersion : public VersionInfo {
  public:
    explicit GivenVersion(ExecutableVersion version) : version_(version) {}
    ExecutableVersion Read() const override { return version_; }

  private:
    ExecutableVersion version_;
};

// --version prints the full file version, or says there is none when it cannot be read.
TEST(CommandLine, VersionIsTheFullFileVersionWhenItIsRead) {
    using State = ExecutableVersion::State;
    const struct {
        ExecutableVersion version;
        const char* text;
        const char* answer;
    } cases[] = {
        {{State::kRead, {7, 3, 0, 0}}, "7.3.0.0", "Brennwerk 7.3.0.0"},
        {{State::kRead, {1, 12, 2, 9}}, "1.12.2.9", "Brennwerk 1.12.2.9"},
        {{State::kRead, {65535, 65535, 65535, 65535}},
         "65535.65535.65535.65535",
         "Brennwerk 65535.65535.65535.65535"},
        {{State::kUnreadable}, "", "Brennwerk (ohne Versionsangabe)"},
        {{State::kNone}, "", "Brennwerk (ohne Versionsangabe)"},
    };
    // For each state, FullVersionText gives the four numbers joined by dots, or an empty string
    // when no version was read. The --version answer is Information with exit code 0 either way,
    // and its text falls back to "(ohne Versionsangabe)".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(FullVersionText(c.version), c.text);
        ProgramOptions options;
        const std::optional<CommandLineAnswer> answer = AnswerCommandLine(
            {"--version"}, GivenVersion(c.version), CommandLineSystem::Linux, options);
        // An empty optional would mean --version produced no answer; stop here before
        // dereferencing it.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->kind, CommandLineAnswer::Kind::Information);
        EXPECT_EQ(answer->text, c.answer);
        EXPECT_EQ(answer->exit_code, 0);
    }
}

}  // namespace
}  // namespace bw

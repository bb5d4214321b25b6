/*
 * Turns the process's arguments into one of four outcomes: start, show the version, show the
 * usage, or refuse. ParseCommandLine lets ParseProgramOptions read the options, then checks the
 * positional arguments: in summary mode they are record files, otherwise at most one folder or
 * Firmware.mot whose kind `kind_of` reports. AnswerCommandLine adds the Windows-only refusals,
 * builds each answer's text and exit code, and on a start copies the options out and enters the
 * chosen folder. StartFromArguments prints that answer and returns its exit code, or returns
 * nothing so that the caller goes on to start the program.
 */
#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/escaped_text.h"

namespace bw {
namespace {

// Only this exact file name is accepted as a file argument.
constexpr const char* kFirmwareFileName = "Firmware.mot";

// The arguments are UTF-8 on both systems; a path made from a plain string would be read in
// Windows' ANSI code page there and lose every character outside it.
std::filesystem::path PathOfUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The inverse of PathOfUtf8, so the folder handed back is UTF-8 on both systems.
std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The program's name and a colon come first; the folder is left empty and the options default.
CommandLine Refuse(std::string message) {
    return {CommandLine::Action::Refuse, "", "brennwerk: " + std::move(message), {}};
}

CommandLine StartIn(const std::string& path, PathKind kind) {
    namespace fs = std::filesystem;
    // A missing path is refused; a folder is started in exactly as it was given.
    if (kind == PathKind::Missing) return Refuse("\"" + path + "\" gibt es nicht.");
    if (kind == PathKind::Folder) return {CommandLine::Action::Start, path, "", {}};
    // The program always reads Firmware.mot in its folder: starting it on any other file
    // would program a firmware the operator did not choose.
    const fs::path file = PathOfUtf8(path);
    if (file.filename() != kFirmwareFileName)
        return Refuse("\"" + path + "\" ist nicht " + kFirmwareFileName +
                      "; Brennwerk programmiert die Datei " + kFirmwareFileName +
                      " ihres Ordners.");
    const fs::path folder = file.parent_path();
    // A bare "Firmware.mot" has an empty parent and becomes ".", while "x/Firmware.mot" becomes
    // "x".
    return {CommandLine::Action::Start, folder.empty() ? "." : Utf8OfPath(folder), "", {}};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<PathKind(const std::string&)>& kind_of) {
    // Version, help and refusals from the options pass straight through, so `kind_of` is never
    // asked about a path for them.
    const ParsedOptions parsed = ParseProgramOptions(arguments);
    switch (parsed.action) {
        case ParsedOptions::Action::ShowVersion:
            return {CommandLine::Action::ShowVersion, "", "", {}};
        case ParsedOptions::Action::ShowHelp:
            return {CommandLine::Action::ShowHelp, "", "", {}};
        case ParsedOptions::Action::Refuse:
            return {CommandLine::Action::Refuse, "", parsed.refusal, {}};
        case ParsedOptions::Action::Run:
            break;
    }
    const std::vector<std::string>& paths = parsed.positional;
    CommandLine command;
    // Summary mode accepts any number of record files, including none. The folder stays empty, so
    // the working directory is kept.
    if (parsed.options.summary) {
        // The positional arguments name record files, not the folder to start in.
        for (const std::string& path : paths)
            if (path.empty()) return Refuse("leerer Pfad.");
        command.options = parsed.options;
        command.options.record_files = paths;
        return command;
    }
    // With no path the default Start stays as it is, with an empty folder. Only a single non-empty
    // path is given to `kind_of`.
    if (paths.size() > 1)
        command = Refuse("zu viele Angaben; erwartet wird ein Ordner oder eine Firmware.mot.");
    else if (paths.size() == 1 && paths[0].empty())
        command = Refuse("leerer Pfad.");
    else if (paths.size() == 1)
        command = StartIn(paths[0], kind_of(paths[0]));
    // Options are carried only by a start, so a refusal holds default options.
    if (command.action == CommandLine::Action::Start) command.options = parsed.options;
    return command;
}

PathKind PathKindOnDisk(const std::string& path) {
    std::error_code error;
    // status follows symbolic links; any error, including a denied permission, counts as Missing.
    const auto status = std::filesystem::status(PathOfUtf8(path), error);
    if (error || !std::filesystem::exists(status)) return PathKind::Missing;
    // Anything that exists and is not a directory, a device for example, counts as a file, and
    // StartIn then checks its name.
    return std::filesystem::is_directory(status) ? PathKind::Folder : PathKind::File;
}

std::string UsageText(CommandLineSystem system) {
    // True for both Windows programs; the console one differs only in the lines tested against the
    // exact system.
    const bool windows = system != CommandLineSystem::Linux;
    std::string text = "Aufruf: ";
    text += system == CommandLineSystem::Windows          ? "brennwerk.exe"
            : system == CommandLineSystem::WindowsConsole ? "brennwerk-cli.exe"
                                                          : "brennwerk";
    text += windows ? " [OPTIONEN] [ORDNER | ORDNER\\Firmware.mot]\n"
                    : " [OPTIONEN] [ORDNER | ORDNER/Firmware.mot]\n";
    text +=
        "Programmiert die Datei Firmware.mot aus ORDNER (ohne Angabe: aus dem aktuellen\n"
        "Ordner) über den USB-Seriell-Wandler in die LCD-Platine.\n";
    if (system == CommandLineSystem::Linux)
        text +=
            "  --text       im Terminal statt im Fenster (kein Bildschirm nötig); Exit-Status\n";
    if (system == CommandLineSystem::WindowsConsole)
        text +=
            "  --text       ändert nichts: brennwerk-cli.exe schreibt immer Zeilen; Exit-Code\n";
    // The exit-status line goes with --text in both consoles; the windowed exe reports no exit
    // codes.
    if (system != CommandLineSystem::Windows)
        text += "               0 Erfolg, 1 Fehlermeldung, 2 Aufruf falsch, 130/143 abgebrochen\n";
    text += "  --serial S   nur den Wandler mit der USB-Seriennummer S nehmen\n";
    text += windows
                ? "  --port P     nur den Wandler am Port P nehmen (COM7 oder \\\\.\\COM7)\n"
                : "  --port P     nur den Wandler am Port P nehmen (ttyUSB1 oder /dev/ttyUSB1)\n";
    text +=
        "  --list       die Wandler auflisten, die die Suche nehmen würde (Seriennummer,\n"
        "               Port, USB-Ort); Exit-Status 1, wenn keiner angeschlossen ist\n"
        "  --fast       schnell programmieren: die Platine fragen statt fest zu warten\n"
        "  --log DATEI  ein Protokoll jedes Laufs an DATEI anhängen (eine JSON-Zeile je Lauf)\n"
        "  --label TEXT die Kennung der Platine (Etikett, Scanner) ins Protokoll schreiben\n"
        "  --sha256 HEX nur eine Firmware.mot programmieren, deren SHA-256 HEX ist\n"
        "               (64 Hexadezimalziffern); sonst Fehler vor dem ersten Byte\n"
        "  --all        jeden gefundenen Wandler programmieren, alle nebeneinander, je eine\n"
        "               Zeile; Exit-Status 0 nur, wenn jeder Lauf erfolgreich war\n"
        "  --watch      wie --all, und jeden später angesteckten Wandler, bis zum Ende\n"
        "               (Fenster schließen, Strg-C); ohne --log ins Protokoll im Ordner\n"
        "               für Zustandsdaten (wird beim Start genannt)\n";
    if (system != CommandLineSystem::Windows)
        text +=
            "  --summary [DATEI...]  Läufe, Fehler und Ausbeute aus Protokollen zählen (ohne\n"
            "               DATEI: das Protokoll im Ordner für Zustandsdaten), je Tag, Firmware,\n"
            "               Wandler und Ursache; Exit-Status 2, wenn eine DATEI nicht lesbar ist\n"
            "  --html DATEI mit --summary: dazu eine Seite mit Balken nach DATEI schreiben\n"
            "  --since DATUM  mit --summary: nur Läufe ab DATUM (JJJJ-MM-TT, UTC)\n";
    if (!windows) text += "  -v, --verbose  im Terminal auch die Lampen zeigen (Reset, P-Mode)\n";
    if (system != CommandLineSystem::Windows)
        text += "  -q, --quiet  im Terminal nur das Ergebnis und die Fehler zeigen\n";
    // The text always ends with a line break, which AnswerCommandLine removes for its help answer.
    text +=
        "  -h, --help   diesen Text zeigen\n"
        "  -V, --version  die Version zeigen\n"
        "Werte auch als --serial=S, --port=P, --log=DATEI.\n";
    return text;
}

std::string FullVersionText(const ExecutableVersion& version) {
    // Empty unless the version was read; the caller then prints a placeholder instead.
    return version.state == ExecutableVersion::State::kRead ? DottedVersion(version, 4) : "";
}

std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& arguments,
                                                   const VersionInfo& version,
                                                   CommandLineSystem system,
                                                   ProgramOptions& options) {
    using Kind = CommandLineAnswer::Kind;
    CommandLine command = ParseCommandLine(arguments, PathKindOnDisk);
    // The terminal face needs a console that waits for the program; a windowed exe has none.
    if (system == CommandLineSystem::Windows && command.action == CommandLine::Action::Start &&
        command.options.text)
        command =
            Refuse("--text gibt es nur in brennwerk-cli.exe; brennwerk.exe zeigt sein Fenster.");
    // A year's summary is hundreds of lines: a console shows it, a box would not.
    if (system == CommandLineSystem::Windows && command.action == CommandLine::Action::Start &&
        command.options.summary)
        command = Refuse(
            "--summary gibt es nur in brennwerk-cli.exe; brennwerk.exe zeigt sein "
            "Fenster.");
    switch (command.action) {
        case CommandLine::Action::ShowVersion: {
            const std::string text = FullVersionText(version.Read());
            return CommandLineAnswer{
                Kind::Information,
                "Brennwerk " + (text.empty() ? std::string("(ohne Versionsangabe)") : text), 0};
        }
        case CommandLine::Action::ShowHelp: {
            std::string usage = UsageText(system);
            // UsageText always ends with a line break, and answers carry none.
            usage.pop_back();  // its final line break
            return CommandLineAnswer{Kind::Information, usage, 0};
        }
        case CommandLine::Action::Refuse:
            // One line that names what was given: its control characters escaped.
            return CommandLineAnswer{Kind::Error, EscapeControls(command.message), kExitUsage};
        case CommandLine::Action::Start:
            break;
    }
    // The options are set before the folder is entered, so a folder that cannot be entered still
    // leaves them changed, with an error answer.
    options = command.options;
    // An empty folder, given by no path or by summary mode, keeps the working directory.
    if (!command.folder.empty()) {
        std::error_code error;
        std::filesystem::current_path(PathOfUtf8(command.folder), error);
        if (error)
            return CommandLineAnswer{
                Kind::Error,
                "brennwerk: in den Ordner \"" + EscapeControls(command.folder) +
                    "\" kann nicht gewechselt werden: " + error.message() + ".",
                kExitUsage};
    }
    return std::nullopt;
}

std::optional<int> StartFromCommandLine(int argc, char** argv, const VersionInfo& version,
                                        ProgramOptions& options) {
    // Argument 0 is skipped when there is one; with argc 0 the list is empty.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return StartFromArguments(arguments, version, CommandLineSystem::Linux, options);
}

std::optional<int> StartFromArguments(const std::vector<std::string>& arguments,
                                      const VersionInfo& version, CommandLineSystem system,
                                      ProgramOptions& options) {
    const std::optional<CommandLineAnswer> answer =
        AnswerCommandLine(arguments, version, system, options);
    if (!answer) return std::nullopt;
    // Information goes to standard output and errors to standard error, each with the one line
    // break its text lacks.
    std::FILE* stream = answer->kind == CommandLineAnswer::Kind::Error ? stderr : stdout;
    std::fprintf(stream, "%s\n", answer->text.c_str());
    return answer->exit_code;
}

}  // namespace bw

#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/system_api.h"
#include "platform/version_record.h"

namespace bw {
namespace {

constexpr const char* kFirmwareFileName = "Firmware.mot";

CommandLine Refuse(std::string message) {
    return {CommandLine::Action::Refuse, "", "brennwerk: " + std::move(message), {}};
}

CommandLine StartIn(const std::string& path, PathKind kind) {
    namespace fs = std::filesystem;
    if (kind == PathKind::Missing) return Refuse("\"" + path + "\" gibt es nicht.");
    if (kind == PathKind::Folder) return {CommandLine::Action::Start, path, "", {}};
    // The program always reads Firmware.mot in its folder: starting it on any other file
    // would program a firmware the operator did not choose.
    const fs::path file(path);
    if (file.filename() != kFirmwareFileName)
        return Refuse("\"" + path + "\" ist nicht " + kFirmwareFileName +
                      "; Brennwerk programmiert die Datei " + kFirmwareFileName +
                      " ihres Ordners.");
    const fs::path folder = file.parent_path();
    return {CommandLine::Action::Start, folder.empty() ? "." : folder.string(), "", {}};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::function<PathKind(const std::string&)>& kind_of) {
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
    if (paths.size() > 1)
        command = Refuse("zu viele Angaben; erwartet wird ein Ordner oder eine Firmware.mot.");
    else if (paths.size() == 1 && paths[0].empty())
        command = Refuse("leerer Pfad.");
    else if (paths.size() == 1)
        command = StartIn(paths[0], kind_of(paths[0]));
    if (command.action == CommandLine::Action::Start) command.options = parsed.options;
    return command;
}

PathKind PathKindOnDisk(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return PathKind::Missing;
    return std::filesystem::is_directory(status) ? PathKind::Folder : PathKind::File;
}

std::string UsageText() {
    return "Aufruf: brennwerk [OPTIONEN] [ORDNER | ORDNER/Firmware.mot]\n"
           "Programmiert die Datei Firmware.mot aus ORDNER (ohne Angabe: aus dem aktuellen\n"
           "Ordner) über den USB-Seriell-Wandler in die LCD-Platine.\n"
           "  --text       im Terminal statt im Fenster (kein Bildschirm nötig); Exit-Status\n"
           "               0 Erfolg, 1 Fehlermeldung, 2 Aufruf falsch, 130/143 abgebrochen\n"
           "  --serial S   nur den Wandler mit der USB-Seriennummer S nehmen\n"
           "  --port P     nur den Wandler am Port P nehmen (ttyUSB1 oder /dev/ttyUSB1)\n"
           "  --list       die Wandler auflisten, die die Suche nehmen würde\n"
           "  --fast       schnell programmieren: die Platine fragen statt fest zu warten\n"
           "  --help       diesen Text zeigen\n"
           "  --version    die Version zeigen\n";
}

std::string FullVersionText(const std::vector<std::uint8_t>& block) {
    if (block.size() < sizeof(VersionRecord)) return "";
    void* info = nullptr;
    sys::UINT size = 0;
    if (!sys::VerQueryValueA(block.data(), "\\", &info, &size) || size < sizeof(VS_FIXEDFILEINFO))
        return "";
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info);
    return std::to_string(fixed->dwFileVersionMS >> 16) + "." +
           std::to_string(fixed->dwFileVersionMS & 0xFFFF) + "." +
           std::to_string(fixed->dwFileVersionLS >> 16) + "." +
           std::to_string(fixed->dwFileVersionLS & 0xFFFF);
}

std::optional<int> StartFromCommandLine(int argc, char** argv, VersionInfo& version,
                                        const ProcessControl& process) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine command = ParseCommandLine(arguments, PathKindOnDisk);
    switch (command.action) {
        case CommandLine::Action::ShowVersion: {
            const std::string text = FullVersionText(version.ReadBlock(process.ExecutablePath()));
            std::printf("Brennwerk %s\n", text.empty() ? "(ohne Versionsangabe)" : text.c_str());
            return 0;
        }
        case CommandLine::Action::ShowHelp:
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case CommandLine::Action::Refuse:
            std::fprintf(stderr, "%s\n", command.message.c_str());
            return kExitUsage;
        case CommandLine::Action::Start:
            break;
    }
    SetCurrentOptions(command.options);
    if (!command.folder.empty()) {
        std::error_code error;
        std::filesystem::current_path(command.folder, error);
        if (error) {
            std::fprintf(stderr,
                         "brennwerk: in den Ordner \"%s\" kann nicht gewechselt werden: %s.\n",
                         command.folder.c_str(), error.message().c_str());
            return kExitUsage;
        }
    }
    return std::nullopt;
}

}  // namespace bw

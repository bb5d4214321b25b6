#include "record/run_code.h"

#include <array>
#include <string_view>

namespace bw {
namespace {

struct TextCode {
    std::string_view begins;  // the text begins so; the rest names a port, a number, ...
    const char* code;
};

constexpr std::array kTextCodes = {
    TextCode{"Programmierung erfolgreich beendet!", "ok"},
    TextCode{"Datei \"Firmware.mot\" kann nicht geöffnet werden!", "firmware_unreadable"},
    TextCode{"Firmware.mot ist nicht die erwartete Firmware!", "firmware_mismatch"},
    TextCode{"Keine Rückmeldung vom \"Reset\"-Befehl", "reset_no_echo"},
    TextCode{"Keine Rückmeldung vom \"Mode\"-Befehl", "mode_no_echo"},
    TextCode{"Daten senden konnte nicht ausgeführt werden!", "transmit_timeout"},
    TextCode{"Baudrate wurde vom LCD-Board nicht bestätigt!", "baud_not_confirmed"},
    TextCode{"Zeitüberschreitung beim Baudrate ermitteln!", "baud_timeout"},
    TextCode{"ID nicht geprüft!", "id_not_checked"},
    TextCode{"ID nicht abgestimmt!", "id_rejected"},
    TextCode{"Flash in Bearbeitung!", "flash_busy"},
    TextCode{"Flash löschen mit Fehler beendet!", "erase_failed"},
    TextCode{"Flash programmieren mit Fehler beendet!!", "program_failed"},
    TextCode{"ComPortError:", "port_error"},
    TextCode{"ComPortLineError:", "line_error"},
};

}  // namespace

std::string RunCode(RunResult result, RunStage stage, const std::vector<std::string>& texts) {
    if (result == RunResult::kCancelled) return "cancelled";
    if (result == RunResult::kSucceeded) return "ok";
    if (texts.empty()) return "mode_still_on";  // every page confirmed, the mode echo still on
    for (const TextCode& t : kTextCodes)
        if (std::string_view(texts.front()).substr(0, t.begins.size()) == t.begins) return t.code;
    // The firmware reader's texts say the file is damaged in their own words.
    return stage == RunStage::kFile ? "firmware_damaged" : "failed";
}

}  // namespace bw

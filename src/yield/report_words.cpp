/*
 * Turns a summary's figures into the German text both reports print. Counts get a point every
 * three digits. A share becomes tenths of a percent with a decimal comma, cut rather than rounded.
 * Milliseconds become minutes and seconds. A record's code is looked up in a fixed table of German
 * words. The optional inputs print "-" when empty, and both the cause label and the success test
 * fall back on the record's result when its code is empty.
 */
#include "yield/report_words.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace bw {
namespace {

// One entry of the lookup table: a code as records hold it and the words printed after it.
struct CodeWords {
    const char* code;
    const char* words;
};

// The codes a record's `code` holds, in a few words for the supervisor reading the report.
constexpr std::array kCodeWords = {
    CodeWords{"ok", "erfolgreich"},
    CodeWords{"mode_still_on", "Mode-Echo am Ende noch an"},
    CodeWords{"firmware_unreadable", "Firmware-Datei nicht lesbar"},
    CodeWords{"firmware_damaged", "Firmware-Datei fehlerhaft"},
    CodeWords{"firmware_mismatch", "Firmware-Prüfsumme passt nicht"},
    CodeWords{"reset_no_echo", "keine Rückmeldung auf Reset"},
    CodeWords{"mode_no_echo", "keine Rückmeldung auf Mode"},
    CodeWords{"transmit_timeout", "Daten senden nicht ausgeführt"},
    CodeWords{"baud_not_confirmed", "Baudrate nicht bestätigt"},
    CodeWords{"baud_timeout", "Zeitüberschreitung bei der Baudrate"},
    CodeWords{"id_not_checked", "ID nicht geprüft"},
    CodeWords{"id_rejected", "ID nicht abgestimmt"},
    CodeWords{"flash_busy", "Flash in Bearbeitung"},
    CodeWords{"erase_failed", "Flash löschen fehlerhaft"},
    CodeWords{"program_failed", "Flash programmieren fehlerhaft"},
    CodeWords{"port_error", "Port-Fehler (Wandler, USB-Kabel)"},
    CodeWords{"line_error", "Leitungsfehler (Kabel zur Platine)"},
    CodeWords{"cancelled", "abgebrochen"},
};

}  // namespace

std::string GermanCount(std::uint64_t count) {
    const std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A point goes before each digit that has a multiple of three digits after it: 1234567 has
        // seven digits, so points go before index 1 and index 4, giving "1.234.567"; the i > 0
        // test keeps 123456 from getting a leading point.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

std::string GermanPercent(std::optional<double> share) {
    if (!share) return "-";
    // Cut, not rounded, so that 99.96 % of runs never reads as 100,0 %.
    const double tenths = std::floor(*share * 1000.0 + 1e-9);
    char text[32];
    // The whole percent is tenths / 10 cut down, and the decimal is the last tenth: 965 tenths
    // prints "96,5 %", and a share of 1.0 prints "100,0 %".
    std::snprintf(text, sizeof text, "%.0f,%.0f %%", std::floor(tenths / 10.0),
                  std::fmod(tenths, 10.0));
    return text;
}

std::string MinutesSeconds(std::optional<std::int64_t> ms) {
    if (!ms) return "-";
    // Milliseconds are cut to whole seconds, so 114999 ms is 114 s, printed "1:54".
    const std::int64_t seconds = *ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// A known code gets its words after it, and an unknown code is printed alone. With no code, the
// result picks the text, and anything else gives "ohne Ergebnis". The table is searched in order
// and the first match wins.
std::string CauseLabel(std::string_view code, std::string_view result) {
    if (!code.empty()) {
        for (const CodeWords& c : kCodeWords)
            if (code == c.code) return std::string(code) + ": " + c.words;
        return std::string(code);
    }
    if (result == "ok") return "erfolgreich (ohne code, ältere Version)";
    if (result == "failed") return "Fehler (ohne code, ältere Version)";
    if (result == "cancelled") return "abgebrochen (ohne code, ältere Version)";
    return "ohne Ergebnis";
}

// This matches how the summary keys a cause: by the code when there is one, and otherwise by the
// result.
bool IsSuccessCause(std::string_view code, std::string_view result) {
    return code == "ok" || (code.empty() && result == "ok");
}

}  // namespace bw

/*
 * Maps each error text the program shows to a one-line German hint. MessageHint walks kHints in
 * order and takes the first entry whose key matches; a "*" in a key captures one varying part of
 * the text. An entry gives either a fixed line or a function that builds the line from that part
 * and a HintContext. CurrentHintContext gathers that context from the main form, the options and
 * the installed platform's converter list.
 */
#include "app/message_hints.h"

#include "options/program_options.h"
#include "platform/escaped_text.h"
#include "ports/converter_list.h"
#include "window/main_form.h"

namespace bw {
namespace {

// A text matched against a key in which "*" stands for one part that varies (a port name, a
// code); the part found, or nothing when the text is not of that key.
std::optional<std::string> Matched(const std::string& key, const std::string& text) {
    const std::size_t star = key.find('*');
    // A key without a star matches only the identical text; the empty part then just signals a
    // match.
    if (star == std::string::npos)
        return key == text ? std::optional<std::string>("") : std::nullopt;
    const std::string head = key.substr(0, star);
    const std::string tail = key.substr(star + 1);
    // The text must be at least one character longer than head and tail together, so the starred
    // part is never empty. For example, key "ComPortError:  * !" against "ComPortError:  ttyUSB0
    // !" yields "ttyUSB0".
    if (text.size() < head.size() + tail.size() + 1 || text.rfind(head, 0) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

// Serial numbers, port names and folders come from the command line and from what devices
// report: shown with their control characters (C0, DEL, C1) escaped, as every message does.
std::string Printable(const std::string& text) {
    return EscapeControls(text);
}

std::string Converters(const HintContext& c) {
    std::string list;
    for (const std::string& line : c.converters) {
        const std::size_t tab = line.find('\t');
        // Each line is tab-separated as --list shows it, and only the first two fields are used:
        // "A1\tttyUSB0\t1-2" becomes "A1 an ttyUSB0", joined to the others by ", ".
        const std::size_t tab2 = line.find('\t', tab + 1);
        list += (list.empty() ? "" : ", ") + Printable(line.substr(0, tab)) + " an " +
                Printable(line.substr(tab + 1, tab2 - tab - 1));
    }
    return list;
}

std::string NoBoardPort(const std::string&, const HintContext& c) {
    // Without --serial or --port the hint points to --list. Otherwise it names what was asked and
    // the converters that are plugged in.
    if (!c.serial && !c.port)
        return "Den USB-Seriell-Wandler anstecken und das USB-Kabel prüfen; brennwerk --list "
               "zeigt, ob er erkannt wird.";
    std::string asked = c.serial ? "--serial " + Printable(*c.serial) : "";
    // With both options given this builds "--serial A1 und --port ttyUSB0".
    if (c.port) asked += (asked.empty() ? "--port " : " und --port ") + Printable(*c.port);
    if (c.converters.empty())
        return "Kein Wandler passt zu " + asked +
               ", und keiner ist angesteckt: den Wandler anstecken und das USB-Kabel prüfen.";
    return "Kein Wandler passt zu " + asked + "; angesteckt: " + Converters(c) + ".";
}

std::string PortHeld(const std::string& port, const HintContext& c) {
    // An empty holder means nothing identified the program, so the usual suspects are named
    // instead.
    const std::string holder = c.holder ? c.holder(port) : "";
    return "Das Programm schließen, das " + Printable(port) + " offen hält" +
           (holder.empty() ? " (ein Terminalprogramm, ein zweites Brennwerk)"
                           : " (" + holder + ")") +
           ", oder den Wandler neu anstecken; unter Linux braucht der Benutzer Zugriff auf den "
           "Port (Gruppe dialout).";
}

std::string NoFile(const std::string&, const HintContext& c) {
    // An empty folder, for example before the window exists, is worded as the current folder.
    return "Gesucht in " +
           (c.folder.empty() ? std::string("dem aktuellen Ordner") : Printable(c.folder)) +
           ": Firmware.mot dorthin legen oder den Ordner angeben (brennwerk --text ORDNER).";
}

using Hint = std::string (*)(const std::string& part, const HintContext& c);

// MessageHint calls hint when it is set and otherwise returns fixed.
struct Entry {
    const char* key;    // the text as shown; "*" for the part that varies
    const char* fixed;  // the line, when it names nothing that varies
    Hint hint = nullptr;
};

constexpr const char* kBadFile =
    "Firmware.mot ist beschädigt oder keine Firmware für diese Platine: die Datei neu "
    "kopieren (nicht von Hand bearbeiten).";
constexpr const char* kBoardSilent =
    "Die Platine antwortet nicht: Stromversorgung der Platine und das Kabel zwischen Wandler "
    "und Platine prüfen, dann neu starten.";
constexpr const char* kNoBootMode =
    "Die Platine ist nicht in den Programmiermodus gekommen: Kabel zur Platine prüfen, die "
    "Platine kurz stromlos machen und neu starten.";
constexpr const char* kFlashFailed =
    "Neu starten; schlägt es wieder fehl, ist der Flash der Platine defekt: die Platine "
    "tauschen.";

// The first matching entry wins. The port-open text ends in a different tail from the bare
// "ComPortError:  * !" key, so each text reaches its own entry.
const Entry kHints[] = {
    {"Keinen ComPort auf dem PC gefunden!", nullptr,
     [](const std::string&, const HintContext&) -> std::string {
         return "Der PC hat keinen seriellen Port: den USB-Seriell-Wandler anstecken und das "
                "USB-Kabel prüfen.";
     }},
    {"USB-Port der LCD-Platine nicht gefunden!", nullptr, NoBoardPort},
    {"RegSchlüssel nicht gefunden !",
     "Der Wandler ist nicht vollständig eingerichtet: abziehen, wieder anstecken und neu "
     "starten; unter Windows den Treiber des Wandlers neu installieren."},
    {"RegWert (PortName) nicht gefunden !",
     "Der Wandler hat keinen Port bekommen: abziehen, wieder anstecken und neu starten; unter "
     "Windows den Treiber des Wandlers neu installieren."},
    {"ComPortError:  * !\n\nDer Port kann nicht geöffnet werden.", nullptr, PortHeld},
    {"PortSuche nicht erfolgreich !",
     "Erst die Meldung davor beheben, dann neu starten; brennwerk --list zeigt die Wandler."},
    {"ComPortError:  * !",
     "Die Verbindung zum Wandler ist abgerissen: USB-Kabel und Stecker prüfen, den Wandler "
     "neu anstecken und neu starten."},
    {"ComPortLineError:  * !",
     "Störung auf der Leitung zur Platine: Kabel und Stecker prüfen (Wackelkontakt, zu lang), "
     "dann neu starten."},
    {"Datei \"Firmware.mot\" kann nicht geöffnet werden!", nullptr, NoFile},
    {"Unerwartetes Dateiende!", kBadFile},
    {"Checksummen-Fehler!", kBadFile},
    {"Fehlerhafte Firmware-Datei!", kBadFile},
    {"Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        Datenübertragung "
     "abgebrochen!",
     kBoardSilent},
    {"Keine Rückmeldung vom \"Reset\"-Befehl \"aus\" erhalten!\n\n        Datenübertragung "
     "abgebrochen!",
     kBoardSilent},
    {"Keine Rückmeldung vom \"Mode\"-Befehl erhalten!\n\n        Datenübertragung abgebrochen!",
     kBoardSilent},
    {"Baudrate wurde vom LCD-Board nicht bestätigt!\n\n      Datenübertragung abgebrochen!",
     kNoBootMode},
    {"Zeitüberschreitung beim Baudrate ermitteln!\n\n      Datenübertragung abgebrochen!",
     kNoBootMode},
    {"ID nicht geprüft!", kNoBootMode},
    {"ID nicht abgestimmt!",
     "Die Platine ist mit einem anderen ID-Code geschützt: diese Firmware passt nicht zu ihr."},
    {"Flash in Bearbeitung!",
     "Die Platine war zu langsam: neu starten; hilft das nicht, ohne --fast versuchen oder die "
     "Platine tauschen."},
    {"Flash löschen mit Fehler beendet!", kFlashFailed},
    {"Flash programmieren mit Fehler beendet!!", kFlashFailed},
    {"Daten senden konnte nicht ausgeführt werden!  Fehlercode *\n\n             "
     "Datenübertragung abgebrochen!",
     "Der Wandler sendet nicht: den Wandler abziehen, wieder anstecken und neu starten."},
};

}  // namespace

std::string MessageHint(const std::string& text, const HintContext& context) {
    for (const Entry& e : kHints) {
        const std::optional<std::string> part = Matched(e.key, text);
        if (!part) continue;
        // For keys without a star the part is "". Of the functions here only PortHeld uses the
        // part, which is the port name.
        return e.hint ? e.hint(*part, context) : e.fixed;
    }
    return "";
}

HintContext CurrentHintContext(const ProgramOptions& options,
                               std::function<std::string(const std::string&)> holder) {
    HintContext c;
    // MainForm is null while no window exists; the folder is then left empty.
    c.folder = MainForm ? MainForm->ProgramDirectory : std::string();
    c.serial = options.serial;
    c.port = options.port;
    // A default filter, not FilterOf(options), so the hint can list every converter plugged in,
    // including those that --serial or --port excluded.
    c.converters = ListConverters({});
    c.holder = std::move(holder);
    return c;
}

}  // namespace bw

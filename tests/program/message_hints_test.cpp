// The terminal face's line on what to do after each error text: every text the program shows
// has one, and the lines name what the program knows (the folder searched, the converters
// that are there, the port and who holds it).

#include "app/message_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

// A context with a searched folder and two converters, each entry tab-separated as serial, port
// and USB location.
HintContext Bench() {
    HintContext c;
    c.folder = "/home/op/fw";
    c.converters = {"A6008isP\tttyUSB0\t1-1.2", "B7119jtQ\tttyUSB1\t1-1.3"};
    return c;
}

// Every error text the program shows must get a non-empty hint on a single line. The success text,
// a ComPortError text not in the form of the others, and an empty string get no hint.
TEST(MessageHints, EveryErrorTextHasALine) {
    const std::vector<std::string> texts = {
        "Keinen ComPort auf dem PC gefunden!",
        "USB-Port der LCD-Platine nicht gefunden!",
        "RegSchlüssel nicht gefunden !",
        "RegWert (PortName) nicht gefunden !",
        "ComPortError:  ttyUSB0 !\n\nDer Port kann nicht geöffnet werden.",
        "PortSuche nicht erfolgreich !",
        "ComPortError:  COM5 !",
        "ComPortLineError:  ttyUSB0 !",
        "Datei \"Firmware.mot\" kann nicht geöffnet werden!",
        "Unerwartetes Dateiende!",
        "Checksummen-Fehler!",
        "Fehlerhafte Firmware-Datei!",
        "Keine Rückmeldung vom \"Reset\"-Befehl \"ein\" erhalten!\n\n        Datenübertragung "
        "abgebrochen!",
        "Keine Rückmeldung vom \"Reset\"-Befehl \"aus\" erhalten!\n\n        Datenübertragung "
        "abgebrochen!",
        "Keine Rückmeldung vom \"Mode\"-Befehl erhalten!\n\n        Datenübertragung abgebrochen!",
        "Baudrate wurde vom LCD-Board nicht bestätigt!\n\n      Datenübertragung abgebrochen!",
        "Zeitüberschreitung beim Baudrate ermitteln!\n\n      Datenübertragung abgebrochen!",
        "ID nicht geprüft!",
        "ID nicht abgestimmt!",
        "Flash in Bearbeitung!",
        "Flash löschen mit Fehler beendet!",
        "Flash programmieren mit Fehler beendet!!",
        "Daten senden konnte nicht ausgeführt werden!  Fehlercode 18\n\n             "
        "Datenübertragung abgebrochen!",
    };
    for (const std::string& text : texts) {
        const std::string hint = MessageHint(text, Bench());
        EXPECT_FALSE(hint.empty()) << text;
        EXPECT_EQ(hint.find('\n'), std::string::npos) << text;
    }
    for (const char* none : {"Programmierung erfolgreich beendet!", "ComPortError:   !x", ""})
        EXPECT_EQ(MessageHint(none, Bench()), "") << none;
}

TEST(MessageHints, TheLineNamesWhatTheProgramKnows) {
    struct Case {
        const char* name;
        std::string text;
        HintContext context;
        std::string holds;  // a part of the line
    };
    // by_serial names a serial that no converter has, so its hint lists the converters that are
    // plugged in. none_there copies it with the converter list emptied.
    HintContext by_serial = Bench();
    by_serial.serial = "NOPE";
    // by_both sets both --serial and --port, and the hint must repeat both values.
    HintContext by_both = Bench();
    by_both.serial = "A6008isP";
    by_both.port = "ttyUSB9";
    HintContext none_there = by_serial;
    none_there.converters.clear();
    // The holder answers only for ttyUSB0. Its empty answer for ttyUSB1 leaves the general guess
    // about a terminal program in the hint.
    HintContext held = Bench();
    held.holder = [](const std::string& port) {
        return port == "ttyUSB0" ? "minicom, Prozess 812" : "";
    };
    // The hint must show each control byte of a given value as a backslash-x escape instead of
    // passing it to the terminal.
    HintContext hostile = Bench();
    hostile.serial = "A\x1b[2J\xc2\x9b";  // ESC and a C1 CSI
    // The first case uses Bench with no serial set, so its hint asks to plug a converter in even
    // though two are listed.
    const std::vector<Case> table = {
        {"no converter: plug it in", "USB-Port der LCD-Platine nicht gefunden!", Bench(),
         "Den USB-Seriell-Wandler anstecken"},
        {"--serial matching none: the converters that are there",
         "USB-Port der LCD-Platine nicht gefunden!", by_serial,
         "Kein Wandler passt zu --serial NOPE; angesteckt: A6008isP an ttyUSB0, B7119jtQ an "
         "ttyUSB1."},
        {"both options", "USB-Port der LCD-Platine nicht gefunden!", by_both,
         "--serial A6008isP und --port ttyUSB9"},
        {"matching none, and none there", "USB-Port der LCD-Platine nicht gefunden!", none_there,
         "keiner ist angesteckt"},
        {"the folder searched", "Datei \"Firmware.mot\" kann nicht geöffnet werden!", Bench(),
         "Gesucht in /home/op/fw:"},
        {"the port held", "ComPortError:  ttyUSB1 !\n\nDer Port kann nicht geöffnet werden.",
         Bench(), "das ttyUSB1 offen hält (ein Terminalprogramm"},
        {"who holds it, where known",
         "ComPortError:  ttyUSB0 !\n\nDer Port kann nicht geöffnet werden.", held,
         "das ttyUSB0 offen hält (minicom, Prozess 812)"},
        {"a value given is shown without its control characters",
         "USB-Port der LCD-Platine nicht gefunden!", hostile, "--serial A\\x1b[2J\\xc2\\x9b;"},
    };
    // Each case only requires the fragment to appear somewhere in the hint; on failure, the case
    // name and the whole hint are printed.
    for (const Case& c : table) {
        const std::string hint = MessageHint(c.text, c.context);
        EXPECT_NE(hint.find(c.holds), std::string::npos) << c.name << ": " << hint;
    }
}

}  // namespace
}  // namespace bw

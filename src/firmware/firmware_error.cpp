/*
 * Holds the German operator texts for the firmware file, one message per FirmwareError and an
 * empty one for kNone.
 */
#include "firmware/firmware_error.h"

namespace bw {

const char* const kFirmwareOpenMessage = "Datei \"Firmware.mot\" kann nicht geöffnet werden!";

const char* FirmwareErrorMessage(FirmwareError error) {
    switch (error) {
        case FirmwareError::kNone:
            return "";
        case FirmwareError::kUnexpectedEnd:
            return "Unerwartetes Dateiende!";
        case FirmwareError::kChecksum:
            return "Checksummen-Fehler!";
        case FirmwareError::kMalformed:
            return "Fehlerhafte Firmware-Datei!";
    }
    // Reached only for a value outside the listed cases.
    return "";
}

}  // namespace bw

#pragma once
// The ways reading the firmware file can end, and the operator's text for each.

namespace bw {

enum class FirmwareError {
    kNone,
    kUnexpectedEnd,  // the text ended before an end record, or inside a checksum
    kChecksum,       // a record's checksum does not match
    kMalformed,      // the file would put bytes where the programming run cannot send them
};

extern const char* const kFirmwareOpenMessage;

// The error dialog's text for `error`; "" for kNone.
const char* FirmwareErrorMessage(FirmwareError error);

}  // namespace bw

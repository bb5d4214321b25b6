#pragma once

namespace bw {

// The file stage of the programming run: reads "Firmware.mot" from ProgramDirectory into the
// run's images (firmware/run_buffers.h). Returns only on success; any failure is reported and
// ends the process.
void LoadFirmwareFile();

}  // namespace bw

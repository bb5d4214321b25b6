#pragma once
// The file stage of the programming run: reads the firmware file into the run's flash image.

#include "run/run_context.h"

namespace bw {

// True when the image was read; otherwise the failure has been reported and the run ends
// before the board is touched.
bool LoadFirmwareFile(RunContext& run);

}  // namespace bw

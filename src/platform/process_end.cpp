/*
 * Tells the application, when one exists, to end with the code, then throws ProcessHalt.
 */
#include "process_end.h"

#include "application.h"

namespace bw {

void EndProcess(int code) {
    if (Application) Application->EndProcess(code);
    throw ProcessHalt{code};
}

}  // namespace bw

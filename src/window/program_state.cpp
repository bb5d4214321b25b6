/*
 * A running handler wins over an enabled search button, and the null checks let it answer before
 * the window exists.
 */
#include "window/program_state.h"

#include "platform/application.h"
#include "window/main_form.h"

namespace bw {

const char* ProgramStateName() {
    if (Application && Application->HandlerDepth() > 0) return "running";
    if (MainForm && MainForm->search_button && MainForm->search_button->Enabled()) return "idle";
    return "stalled";
}

}  // namespace bw

/*
 * Tells from one pointer snapshot whether a click is unfinished.
 */
#include "delivery/click_guard.h"

namespace ulmora {

bool ButtonHeldInProgram(const PointerState& pointer) {
    // With no message waiting, buttonDown alone gives false.
    return pointer.buttonMessageWaiting ||
           (pointer.buttonDown && (pointer.programInFront || pointer.programHasCapture));
}

}  // namespace ulmora

#pragma once
// A click on the window is never cut short by the sending: while a mouse button is held down in
// one of the program's windows, a tick does not bring the target to the front. Taking the focus
// between press and release would cancel the click (a button control lets its press go when it
// loses the focus), so at short intervals the user could not untick 自动喊话.

namespace ulmora {

// What the system says about the mouse at the start of a tick.
struct PointerState {
    bool buttonDown = false;         // any mouse button is held down, as the hardware reports it
    bool programInFront = false;     // the foreground window is one of this program's
    bool programHasCapture = false;  // one of this program's windows holds the mouse capture
    // A press or release for one of this program's windows waits in its queue, not yet handled.
    bool buttonMessageWaiting = false;
};

// A press on a window makes it the foreground window, so a button held down while the program is
// in front was pressed in it. Capture covers a press that has been carried outside: a drag of the
// magnifier, a press on 自动喊话 moved off it before the release. A click is over only once its
// release has been handled: the hardware state says "up" as soon as the button comes up, while the
// release may still wait in the queue behind the tick, and taking the focus then would cancel it.
bool ButtonHeldInProgram(const PointerState& pointer);

}  // namespace ulmora

#include "ui/stop_notice.h"

namespace ulmora {

void StopNotice::AutomaticStop() {
    const bool inFront = platform_.WindowInFront();
    if (!inFront) {
        platform_.FlashTaskbarButton();
        flashing_ = true;
    }
    if (platform_.WindowMinimized()) {
        // A balloon at a box nobody can see would point at nothing: it waits for the window.
        waiting_ = true;
        return;
    }
    platform_.ShowBalloon(kAutomaticStopNotice);
    shown_ = true;
    // Seen now: it goes after a while. Otherwise the while starts when the user comes back.
    if (inFront) platform_.StartHideTimer();
}

void StopNotice::WindowActivated() {
    if (flashing_) {
        platform_.StopFlashing();
        flashing_ = false;
    }
    if (waiting_) {
        platform_.ShowBalloon(kAutomaticStopNotice);
        waiting_ = false;
        shown_ = true;
    }
    if (shown_) platform_.StartHideTimer();
}

void StopNotice::Check1Clicked() {
    waiting_ = false;
    if (!shown_) return;
    platform_.StopHideTimer();
    platform_.HideBalloon();
    shown_ = false;
}

void StopNotice::HideTimeElapsed() {
    if (!shown_) return;
    platform_.HideBalloon();
    shown_ = false;
}

}  // namespace ulmora

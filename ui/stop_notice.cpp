#include "ui/stop_notice.h"

#include "ui/run_summary.h"

namespace ulmora {

Text RunEndNotice(RunEnd end, std::uint32_t number) {
    if (end == RunEnd::Minutes) return u"已运行 " + NumberText(number) + u" 分钟，自动喊话已停止。";
    return u"已发送 " + NumberText(number) + u" 行，自动喊话已停止。";
}

void StopNotice::AutomaticStop(const Text& text) {
    text_ = text;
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
    platform_.ShowBalloon(text_);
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
        platform_.ShowBalloon(text_);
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

void StopNotice::Withdraw(const Text& text) {
    if (text != text_) return;
    if (flashing_) {
        platform_.StopFlashing();
        flashing_ = false;
    }
    Check1Clicked();
}

void StopNotice::HideTimeElapsed() {
    if (!shown_) return;
    platform_.HideBalloon();
    shown_ = false;
}

}  // namespace ulmora

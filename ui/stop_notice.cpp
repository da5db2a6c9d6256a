#include "ui/stop_notice.h"

#include "app/elevation.h"
#include "ui/run_summary.h"
#include "ui/schedule_form.h"

namespace ulmora {

Text RunEndNotice(RunEnd end, std::uint32_t number) {
    if (end == RunEnd::Minutes) return u"已运行 " + NumberText(number) + u" 分钟，自动喊话已停止。";
    return u"已发送 " + NumberText(number) + u" 行，自动喊话已停止。";
}

Text StopNoticeOf(const RunStopped& stopped) {
    switch (stopped.reason) {
        case StopReason::TargetGone:
            return kAutomaticStopNotice;
        case StopReason::TargetElevated: {
            // The first sentence of the question the window then asks.
            const std::u16string_view question = kElevationQuestion;
            return Text(question.substr(0, question.find(u'\n')));
        }
        case StopReason::Lines:
            return RunEndNotice(RunEnd::Lines, stopped.number);
        case StopReason::Minutes:
            return RunEndNotice(RunEnd::Minutes, stopped.number);
        case StopReason::TargetTakesNoPaste:
            return kPasteNotTakenNotice;
        case StopReason::StopTime:
            return kStopTimeNotice;
    }
    return {};
}

void StopNotice::AutomaticStop(const Text& text) {
    const bool inFront = platform_.WindowInFront();
    if (!inFront) {
        platform_.FlashTaskbarButton();
        flashing_ = true;
    }
    Show(text, inFront);
}

void StopNotice::Tell(const Text& text) { Show(text, platform_.WindowInFront()); }

void StopNotice::Show(const Text& text, bool inFront) {
    text_ = text;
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

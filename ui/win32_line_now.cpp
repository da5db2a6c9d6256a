#include "ui/win32_line_now.h"

#include "app/window_ids.h"
#include "ui/run_summary.h"

namespace ulmora::win32 {

void AddLineNowItem(HWND window) {
    // P: a letter none of the system's items or ours use.
    if (HMENU menu = GetSystemMenu(window, FALSE)) AppendMenuW(menu, MF_STRING, ids::kSendLineNowCommand, L"现在发送一行(&P)");
}

bool IsLineNowCommand(WPARAM command) { return (command & 0xFFF0) == ids::kSendLineNowCommand; }

void LineNowOnScreen::Send() {
    FormModel& model = *parts_.model;
    const LineNow now =
        SendLineNow(model.State(), parts_.target(), model.Mode(), model.Run(), model.Setup().Run(), parts_.ports());
    switch (now.refused) {
        case LineNowRefusal::NoLines:
            parts_.notice(kNoLinesNow);
            return;
        case LineNowRefusal::NoTarget:
            parts_.notice(TargetTipLine(std::nullopt, false));  // "还没有选择目标窗口", as the tips say
            return;
        case LineNowRefusal::LineOnItsWay:
            parts_.notice(kLineOnItsWayNow);
            return;
        case LineNowRefusal::None:
            break;
    }
    if (!now.ownRun) {
        parts_.apply(now.outcome);
        if (model.Run().Running()) parts_.restartTimer1();
        return;
    }
    TickOutcome outcome = now.outcome;
    if (outcome.stopped && outcome.stopped->reason == StopReason::TargetGone) {
        // No sending was running to stop: the notice says only that nothing went.
        outcome.stopped.reset();
        parts_.notice(kTargetGoneNow);
    }
    ownRun_ = true;
    parts_.apply(outcome);  // ends here, in AfterOutcome, when the line is over already
}

void LineNowOnScreen::AfterOutcome() {
    if (!ownRun_ || !LineNowOver(parts_.model->Run(), parts_.ports().lines)) return;
    ownRun_ = false;
    parts_.endRun();
}

}  // namespace ulmora::win32

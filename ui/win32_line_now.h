#pragma once
// 现在发送一行(&P) in the system menu (and 现在发送一行 in the icon's menu): the line the next tick
// would send goes now, with the window's delivery, settings and target. While the sending runs it is
// a tick of the run, and the next tick comes one interval after it; while it is stopped the line
// has a run of its own that ends with it. Nothing goes while a line is still on its way.
#include <windows.h>

#include <functional>

#include "engine/line_now.h"
#include "ui/form_model.h"

namespace ulmora::win32 {

inline constexpr char16_t kNoLinesNow[] = u"还没有加载内容";
inline constexpr char16_t kLineOnItsWayNow[] = u"上一行还没有发完，这一行没有发送。";
inline constexpr char16_t kTargetGoneNow[] = u"目标窗口已关闭或标题已改变，没有发送。";

// Adds the item after the items already in the window's system menu.
void AddLineNowItem(HWND window);
bool IsLineNowCommand(WPARAM command);

class LineNowOnScreen {
public:
    struct Parts {
        FormModel* model = nullptr;
        std::function<TickPorts()> ports;
        std::function<ScanWindow()> target;  // the target as the tick takes it
        std::function<void(const TickOutcome&)> apply;  // what a tick did, shown
        std::function<void()> restartTimer1;
        std::function<void()> endRun;  // the run's timers and tip, once its own run is over
        std::function<void(const Text&)> notice;  // beside 自动喊话 (and on the icon while hidden)
    };

    void Attach(Parts parts) { parts_ = std::move(parts); }
    void Send();
    // After every outcome of the tick's steps shown: a run of its own ends with its line.
    void AfterOutcome();
    // The box was ticked: the run of the box takes over from a run of its own.
    void RunStarting() { ownRun_ = false; }

private:
    Parts parts_;
    bool ownRun_ = false;
};

}  // namespace ulmora::win32

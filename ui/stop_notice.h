#pragma once
// The notice when the sending stops by itself: the target is gone or takes no paste, or the run
// reached its number of lines or minutes. The user is usually busy in the program the lines went
// to, so nothing takes the focus: a balloon at 自动喊话 says what happened and the taskbar button
// flashes until the user comes back to the window. A stop the user made shows nothing.
#include <cstdint>

#include "engine/shout_run.h"
#include "engine/shout_tick.h"
#include "engine/text.h"

namespace ulmora {

inline constexpr char16_t kAutomaticStopNotice[] = u"目标窗口已关闭或标题已改变，自动喊话已停止。";
// 粘贴 into a window that left its pastes unread.
inline constexpr char16_t kPasteNotTakenNotice[] = u"目标窗口没有接受粘贴，请在系统菜单里换一种发送方式。";
// The target did not take the whole of a line in time; the sending goes on.
inline constexpr char16_t kLineNotTakenNotice[] = u"目标窗口没有及时收下整行，这一行没有计入。";

// "已发送 N 行，自动喊话已停止。" or "已运行 N 分钟，自动喊话已停止。".
Text RunEndNotice(RunEnd end, std::uint32_t number);
// The notice of a stop the sending made by itself, as the window tells it (for a target above this
// program's level, the first sentence of the question the window then asks).
Text StopNoticeOf(const RunStopped& stopped);

class StopNoticePlatform {
public:
    virtual ~StopNoticePlatform() = default;
    // The main window (or a box of its own) is the window the user works in.
    virtual bool WindowInFront() = 0;
    virtual bool WindowMinimized() = 0;
    // The balloon pointing at Check1.
    virtual void ShowBalloon(const Text& text) = 0;
    virtual void HideBalloon() = 0;
    virtual void FlashTaskbarButton() = 0;
    virtual void StopFlashing() = 0;
    // Calls StopNotice::HideTimeElapsed once, a while from now; starting it again starts it anew.
    virtual void StartHideTimer() = 0;
    virtual void StopHideTimer() = 0;
};

class StopNotice {
public:
    explicit StopNotice(StopNoticePlatform& platform) : platform_(platform) {}

    // The sending stopped by itself; the balloon says why (by default: the tick found no target).
    void AutomaticStop(const Text& text = kAutomaticStopNotice);
    // Something the user should see at 自动喊话 that needs no call for attention (the wait for a
    // start time): the balloon says it, without flashing the taskbar button.
    void Tell(const Text& text);
    // The main window has come to the front (and is no longer minimised).
    void WindowActivated();
    // The user clicked 自动喊话: the notice has done its work.
    void Check1Clicked();
    // What the notice says has ended (the screen is unlocked again): a notice that still says
    // `text` goes, whether it shows, waits for the window or only flashes; any other stays.
    void Withdraw(const Text& text);
    void HideTimeElapsed();

private:
    // The balloon says `text` now, or once the window is seen again.
    void Show(const Text& text, bool inFront);

    StopNoticePlatform& platform_;
    bool flashing_ = false;
    bool waiting_ = false;  // to be shown when the window is seen again (it was minimised)
    bool shown_ = false;
    Text text_;  // what the balloon says
};

}  // namespace ulmora

#pragma once
// The sending of the window, on Windows: the target is looked up by its title, asked for its level,
// brought to the front (never while a line is still being typed, nor while a mouse button is held
// down in this program) and typed into in the delivery the user chose, at the run's pace. A line
// waits while the person types elsewhere and while another Ulmora of the session has its turn;
// the window that was in front comes back after the line.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/delivery_choice.h"
#include "delivery/foreground_delivery.h"
#include "delivery/keyboard_sharing.h"
#include "delivery/line_intake.h"
#include "delivery/win32_line_intake.h"
#include "delivery/win32_line_typing.h"
#include "delivery/win32_target_level.h"
#include "targeting/win32_windows.h"

namespace ulmora::win32 {

class ForegroundSending final : public KeyTyping,
                                public TargetLevel,
                                public TypingTurn,
                                public FrontReturn,
                                public WindowLookup,
                                public WindowForward {
public:
    // The delivery chosen now, and the settings of the run in force (its pace, the wait while the
    // person types, the front given back). Without a run: full speed, no wait, the front given back.
    struct Choice {
        std::function<Delivery()> delivery;
        std::function<RunSettings()> run;
    };
    // How a line that had to wait goes on.
    struct Waits {
        const TypingWatch* keyboard = nullptr;  // the person's keys; without it no line waits for them
        std::function<void()> mayGoOn;          // the line that waited may be sent again now
        std::function<void(bool)> waitingForKeyboard;  // a line waits for the person (or no longer)
    };

    ForegroundSending() = default;
    ForegroundSending(const ForegroundSending&) = delete;
    ForegroundSending& operator=(const ForegroundSending&) = delete;
    ~ForegroundSending() override;

    // `window` is the program's own (to tell its windows from the others); `wakeup` paces the
    // line and its waits (OnWake); `ended` is told when a line that outlived its tick has ended.
    void Attach(HWND window, LineWakeup& wakeup, LineTyping::Ended ended, Choice choice, Waits waits);
    // Told, in place of `ended`, when the target did not take the whole of a line in time.
    void OnLineNotTaken(std::function<void()> notTaken) { notTaken_ = std::move(notTaken); }

    LineDelivery& Sender() { return sender_; }
    LineTyping& Typing() { return typing_; }
    // A line is still on its way: being typed, or being read by its target.
    bool LineGoing() const { return typing_.Active() || intake_.Going(); }
    // The window closes.
    void Shutdown();
    // The sending stops: a line being typed is dropped, one waiting is forgotten, the turn ends.
    void Stop();
    // Does what is due now (of the line and of its waits) and asks to be woken for what is left.
    void OnWake();

    // KeyTyping, TargetLevel, TypingTurn, FrontReturn, WindowLookup, WindowForward
    bool FindTopLevelWindow(const Text& title) override;
    std::vector<WindowId> VisibleWindowsTitled(const Text& title) override;
    bool TargetAboveProgram(std::optional<WindowId> window, const Text& title) override;
    bool AppActivate(const Text& title) override;
    std::vector<WindowSeen> VisibleTopLevelWindows() override;
    bool AppActivateWindow(WindowId window, const LineTarget& target) override;
    bool ComingToFront() override { return coming_; }
    Typed TypeMessage(const Text& line) override;
    bool LineStillTyping() override { return LineGoing(); }
    std::int64_t KeyboardWaitMs() override;
    bool TakeTurn() override;
    void GiveUpTurn() override;
    WindowId WindowInFront() override;
    WindowBefore DescribeWindow(WindowId window) override;
    bool ReturnFocusWanted() override { return !choice_.run || choice_.run().ReturnFocus; }
    void GiveFrontBack(WindowId window, WindowId target) override;

private:
    // The tick's side of the sending: a line that has to wait is looked at again on a timer.
    class Lines final : public LineDelivery {
    public:
        explicit Lines(ForegroundSending& owner) : owner_(owner) {}
        bool TargetExists(const LineTarget& target) override { return owner_.delivery_.TargetExists(target); }
        std::vector<WindowId> WindowsTitled(const LineTarget& target) override {
            return owner_.delivery_.WindowsTitled(target);
        }
        LineOutcome SendLine(const LineTarget& target, const Text& keys) override;
        bool LineStillGoing() override { return owner_.delivery_.LineStillGoing(); }

    private:
        ForegroundSending& owner_;
    };

    // While a line is still being typed (a long one, or one with a pause between its keys) no
    // other window is brought to the front: that would send the rest of it there. The tick that
    // comes meanwhile types nothing; the sequential mode tries its line again on the next one.
    // Nor while a mouse button is held down in this program: a click must not lose its focus.
    void OnWaitTimer();
    // The wait's own time on the shared wake-ups: set, cancelled.
    bool SetWait(UINT milliseconds);
    void CancelWait() { waitDue_.reset(); }
    bool MayActivate() const;
    // Takes a step at bringing the window forward: true when it is in front now; false, with
    // coming_, while it may still come (the wait timer takes the next steps).
    bool Activate(std::optional<BringingForward> fresh);
    void ArmWait();
    void ShowWaiting(bool waiting);
    // The give-back's wait for the target to read its keys, a step on the wait timer at a time.
    void StepGiveBack();
    void GiveFrontBackNow();
    void EndGiveBack();
    // Every key of the line is out: the target's reading of it is watched from now on. A line
    // typed at once is counted by the tick itself when it is not watched.
    void KeysOut(bool typedAtOnce);
    void StepIntake();
    // The line has ended (taken, cut, or not watched): the front goes back, the window hears.
    void LineOver(bool whole);
    static void CALLBACK TargetAnswered(HWND, UINT, ULONG_PTR self, LRESULT);

    // The window in front before the line comes back once the target has read the line's keys. When
    // its reading was watched (LineIntake) that is known already, and the front goes back at once.
    // Otherwise, its input not to be shared, the give-back waits for the best sign left: the target
    // answers WM_NULL (SendMessageCallback, so nothing here waits for it), then the window with its
    // keyboard focus paints a part made invalid after that, which a thread does only with no input
    // left to read (a program that paints while it handles a key gives that sign early). Meanwhile
    // the turn stays taken and a line to be sent waits.
    struct GiveBack {
        HWND window = nullptr;      // to come back in front
        std::optional<BringingForward> forward;  // once the target has read its keys
        HWND target = nullptr;      // the target last typed into
        HWND focus = nullptr;       // the window painted in it, once it has answered
        ULONGLONG startedMs = 0;
        bool giveUpTurn = false;    // the turn ended meanwhile: let go of it when done
        bool lineWaits = false;     // a line was asked for meanwhile: it may go when done
    };
    std::optional<GiveBack> giveBack_;
    bool targetAnswered_ = false;
    bool lineTaken_ = false;  // the last line's target was seen to read all of it
    // It was not, in time: keys of it may still wait there, and would follow the focus. The front
    // stays with it until a line is seen read whole (all that waited before it is read then), and
    // the window that would have come back comes back then.
    bool frontHeld_ = false;
    HWND heldBack_ = nullptr;
    std::optional<BringingForward> forward_;  // the target on its way to the front, or its last try
    bool coming_ = false;

    LineTyping typing_;
    LineTyping::Ended ended_;
    // Whether the target has read every key of the line before the front moves and it counts.
    TargetInputWatch watch_;
    LineIntake intake_{watch_};
    std::function<void()> notTaken_;
    TargetLevelCheck level_;
    Choice choice_;
    Waits waits_;
    HWND window_ = nullptr;
    LineWakeup* wakeup_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> waitDue_;  // when the line that waits is looked at
    HANDLE turn_ = nullptr;  // the session's one turn at typing, shared by every Ulmora in it
    bool showingWait_ = false;
    ForegroundDelivery delivery_{*this, *this, *this, *this, *this, *this};
    Lines sender_{*this};
};

}  // namespace ulmora::win32

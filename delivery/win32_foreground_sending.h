#pragma once
// The sending of the window, on Windows: the target is looked up by its title, asked for its level,
// brought to the front (never while a line is still being typed, nor while a mouse button is held
// down in this program) and typed into in the delivery the user chose, at the run's pace. A line
// waits while the person types elsewhere and while another Ulmora of the session has its turn;
// the window that was in front comes back after the line.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "engine/delivery_choice.h"
#include "delivery/foreground_delivery.h"
#include "delivery/keyboard_sharing.h"
#include "delivery/win32_line_typing.h"
#include "delivery/win32_target_level.h"

namespace ulmora::win32 {

class ForegroundSending final : public ForegroundInput, public WindowLookup, public WindowForward {
public:
    // The delivery chosen now, and the settings of the run in force.
    struct Choice {
        std::function<Delivery()> delivery;
        std::function<std::uint32_t()> keyDelayMs;
        std::function<std::uint32_t()> waitWhileTypingSeconds;
        std::function<bool()> returnFocus;
    };
    // How a line that had to wait goes on.
    struct Waits {
        const TypingWatch* keyboard = nullptr;  // the person's keys; without it no line waits for them
        UINT_PTR timer = 0;                     // WM_TIMER of `window`, passed on to OnWaitTimer
        std::function<void()> mayGoOn;          // the line that waited may be sent again now
        std::function<void(bool)> waitingForKeyboard;  // a line waits for the person (or no longer)
    };

    ForegroundSending() = default;
    ForegroundSending(const ForegroundSending&) = delete;
    ForegroundSending& operator=(const ForegroundSending&) = delete;
    ~ForegroundSending() override;

    // WM_TIMER `pieceTimer` and the posted `stepMessage` go to `window`, which passes them on to
    // Typing(); `ended` is told when a line that outlived its tick has ended.
    void Attach(HWND window, UINT_PTR pieceTimer, UINT stepMessage, LineTyping::Ended ended, Choice choice,
                Waits waits);

    LineDelivery& Sender() { return sender_; }
    LineTyping& Typing() { return typing_; }
    // The sending stops: a line being typed is dropped, one waiting is forgotten, the turn ends.
    void Stop();
    void OnWaitTimer();

    // ForegroundInput, WindowLookup, WindowForward
    bool FindTopLevelWindow(const Text& title) override;
    std::vector<WindowId> VisibleWindowsTitled(const Text& title) override;
    bool TargetAboveProgram(std::optional<WindowId> window, const Text& title) override;
    bool AppActivate(const Text& title) override;
    std::vector<WindowSeen> VisibleTopLevelWindows() override;
    bool AppActivateWindow(WindowId window, const LineTarget& target) override;
    Typed SendKeys(const Text& keys) override;
    bool LineStillTyping() override { return typing_.Active(); }
    std::int64_t KeyboardWaitMs() override;
    bool TakeTurn() override;
    void GiveUpTurn() override;
    WindowId WindowInFront() override;
    WindowBefore DescribeWindow(WindowId window) override;
    bool ReturnFocusWanted() override { return !choice_.returnFocus || choice_.returnFocus(); }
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
    bool MayActivate() const;
    void ArmWait();
    void ShowWaiting(bool waiting);

    LineTyping typing_;
    TargetLevelCheck level_;
    Choice choice_;
    Waits waits_;
    HWND window_ = nullptr;
    HANDLE turn_ = nullptr;  // the session's one turn at typing, shared by every Ulmora in it
    bool showingWait_ = false;
    ForegroundDelivery delivery_{*this, *this, *this};
    Lines sender_{*this};
};

}  // namespace ulmora::win32

#include "delivery/win32_background_sending.h"

#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "delivery/background_messages.h"
#include "delivery/message_keys.h"
#include "delivery/win32_keyboard_layout.h"

namespace ulmora::win32 {
namespace {

// How long a target has to answer before the next batch goes: a hung one is not waited for.
constexpr UINT kAnswerTimeoutMs = 200;

// The layout of the thread that reads the control's messages, for the keys of ^x and %x and the
// scan codes in the lParams. A line asks for the same characters again and again ({x 1000}, its
// spaces); the system is asked once for each.
class TargetLayout : public KeyboardLayout {
public:
    explicit TargetLayout(DWORD thread) : layout_(GetKeyboardLayout(thread)) {}

    std::optional<KeyStroke> StrokeFor(char16_t unit) const override {
        const auto known = strokes_.find(unit);
        if (known != strokes_.end()) return known->second;
        return strokes_[unit] = AskStrokeFor(unit);
    }
    std::optional<KeyStroke> AskStrokeFor(char16_t unit) const { return LayoutStroke(layout_, unit); }
    bool CapsLockOn() const override { return false; }  // posted characters are what they are
    std::uint8_t ScanCodeOf(std::uint8_t virtualKey) const override {
        return static_cast<std::uint8_t>(MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout_));
    }
    std::optional<char16_t> ShiftedCharacter(char16_t unit) const override {
        const std::optional<KeyStroke> stroke = StrokeFor(unit);
        if (!stroke || stroke->modifiers != 0) return std::nullopt;
        BYTE keys[256] = {};
        keys[VK_SHIFT] = 0x80;
        WCHAR out[4] = {};
        // Flag 4: the call leaves the keyboard's dead-key state as it is (Windows 10 1607 on).
        const int n = ToUnicodeEx(stroke->virtualKey, ScanCodeOf(stroke->virtualKey), keys, out, 4, 4, layout_);
        if (n != 1) return std::nullopt;
        return static_cast<char16_t>(out[0]);
    }

private:
    HKL layout_;
    mutable std::unordered_map<char16_t, std::optional<KeyStroke>> strokes_;
};

// The mark at a line's end: one pixel of the control made invalid, and whether it has been painted.
// A window that is not shown (hidden, or in a minimised window) has nothing to paint.
class PaintMark final : public ReadMark {
public:
    explicit PaintMark(HWND control) : control_(control) {}
    bool Set() override {
        if (!IsWindowVisible(control_) || IsIconic(GetAncestor(control_, GA_ROOT))) return false;
        const RECT pixel{0, 0, 1, 1};
        return InvalidateRect(control_, &pixel, FALSE) && GetUpdateRect(control_, nullptr, FALSE);
    }
    bool Seen() override { return !IsWindow(control_) || !GetUpdateRect(control_, nullptr, FALSE); }

private:
    HWND control_;
};

}  // namespace

void BackgroundSending::Attach(LineWakeup& wakeup, Ended ended, std::function<RunSettings()> run,
                               std::function<ControlPlace()> place) {
    wakeup_ = &wakeup;
    ended_ = std::move(ended);
    run_ = std::move(run);
    place_ = std::move(place);
}

bool BackgroundSending::AboveProgram(WindowId window) { return level_.Above(window, Text()); }

PostResult BackgroundSending::Post(const PostedMessage& message) {
    if (PostMessageW(control_, message.message, message.wParam, static_cast<LPARAM>(static_cast<LONG>(message.lParam))))
        return PostResult::Posted;
    switch (GetLastError()) {
    case ERROR_NOT_ENOUGH_QUOTA:
        return PostResult::QueueFull;  // 10,000 messages wait: posted again once it has read some
    case ERROR_ACCESS_DENIED:
        return PostResult::Refused;  // a program above this one
    default:
        return IsWindow(control_) ? PostResult::QueueFull : PostResult::Gone;
    }
}

LineOutcome BackgroundSending::PostLine(WindowId control, const Text& keys) {
    control_ = reinterpret_cast<HWND>(control);
    // How quickly the target answers when it has nothing to read, from the lines before to the
    // same thread.
    const DWORD thread = GetWindowThreadProcessId(control_, nullptr);
    if (thread != answersThread_) quickestAnswer_.reset();
    answersThread_ = thread;
    try {
        const TargetLayout layout(thread);
        const RunSettings run = run_ ? run_() : RunSettings{};
        PostedMessageKeys message = PlanPostedMessage(MessageFor(run.format, keys), layout);
        posting_.emplace(std::move(message.keys), std::chrono::milliseconds(run.KeyDelay), quickestAnswer_);
        posting_->PauseAfter(message.pauseAfter, message.pause);
    } catch (const std::bad_alloc&) {
        posting_.reset();
        return LineOutcome::NotStarted;  // a line with more keys than memory holds
    }
    return OutcomeOf(Continue(true), anyPosted_);
}

BackgroundPosting::State BackgroundSending::Continue(bool ownCall) {
    using State = BackgroundPosting::State;
    const auto post = [this](const PostedMessage& m) { return Post(m); };
    const auto answers = [this]() -> std::optional<BackgroundPosting::Clock::duration> {
        DWORD_PTR result = 0;
        const auto asked = BackgroundPosting::Clock::now();
        if (!SendMessageTimeoutW(control_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result)) return std::nullopt;
        return BackgroundPosting::Clock::now() - asked;
    };
    PaintMark mark(control_);
    const State state = posting_->Step(BackgroundPosting::Clock::now(), post, answers, &mark);
    quickestAnswer_ = posting_->QuickestAnswer();
    if (state == State::Posting) {
        const auto wait = posting_->Due() - BackgroundPosting::Clock::now();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wait);
        if (wakeup_ == nullptr || !wakeup_->WakeAfter(std::max(micros, std::chrono::microseconds(0)))) {
            // No timer: the rest cannot be paced. Cut rather than left hanging for good.
            posting_->Stop(post);
            anyPosted_ = posting_->AnyPosted();
            posting_.reset();
            if (!ownCall && ended_) ended_(false);
            return State::Stopped;
        }
        return state;
    }
    anyPosted_ = posting_->AnyPosted();
    posting_.reset();
    if (!ownCall && ended_) ended_(state == State::Done);
    return state;
}

void BackgroundSending::OnWake() {
    if (!posting_) return;
    if (BackgroundPosting::Clock::now() < posting_->Due()) {
        // Early (woken for another part of the machine): wait for the due time.
        const auto wait = std::chrono::ceil<std::chrono::microseconds>(posting_->Due() - BackgroundPosting::Clock::now());
        if (wakeup_->WakeAfter(wait)) return;
    }
    Continue(false);
}

void BackgroundSending::Stop() {
    if (!posting_) return;
    posting_->Stop([this](const PostedMessage& m) { return Post(m); });
    posting_.reset();
}

}  // namespace ulmora::win32

#pragma once
// 后台发送 on Windows: the target's top-level window is found by its title and the control by its
// place (the window finder, targeting/), and the line's messages are posted there with PostMessage, never bringing anything to the
// front. A line that cannot go at once (a long one, or one with a pause between its keys) goes on
// in later turns of the message loop.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "delivery/background_delivery.h"
#include "delivery/line_wakeup.h"
#include "engine/user_settings.h"
#include "delivery/win32_target_level.h"
#include "targeting/win32_window_tree.h"
#include "targeting/win32_windows.h"

namespace ulmora::win32 {

class BackgroundSending final : public BackgroundInput {
public:
    // Called once when a line that outlived the call that began it has been posted whole, or was cut
    // (its control went away). Not called for Stop.
    using Ended = std::function<void(bool whole)>;

    // `wakeup` paces the posting (OnWake). `run`: the run in force (its pause between keys and the
    // format of a message); `place`: the picked control's place.
    void Attach(LineWakeup& wakeup, Ended ended, std::function<RunSettings()> run, std::function<ControlPlace()> place);

    LineDelivery& Sender() { return delivery_; }
    // Posts what is due now and asks to be woken for what is left.
    void OnWake();
    // The sending stops (and the window closes): the rest is dropped and the keys held are let go.
    // Ended is not called.
    void Stop();

    // BackgroundInput
    bool AboveProgram(WindowId window) override;
    LineOutcome PostLine(WindowId control, const Text& keys) override;
    bool LinePosting() override { return posting_.has_value(); }

private:
    PostResult Post(const PostedMessage& message);
    // Posts what is due; when the line has ended, says so (when it outlived its call) and forgets it.
    BackgroundPosting::State Continue(bool ownCall);

    LineWakeup* wakeup_ = nullptr;
    Ended ended_;
    std::function<RunSettings()> run_;
    std::function<ControlPlace()> place_;
    HWND control_ = nullptr;
    std::optional<BackgroundPosting> posting_;
    DWORD answersThread_ = 0;  // the thread the lines went to
    std::optional<BackgroundPosting::Clock::duration> quickestAnswer_;
    bool anyPosted_ = false;  // the last line that ended had some of its messages posted
    TargetLevelCheck level_;
    SystemTitledWindows windows_;
    SystemWindowTree tree_;
    BackgroundDelivery delivery_{*this, windows_, tree_, [this] { return place_ ? place_() : ControlPlace{}; }};
};

}  // namespace ulmora::win32

#pragma once
// The sending of the window, on Windows: the target is looked up by its title, asked for its level,
// brought to the front (never while a line is still being typed, nor while a mouse button is held
// down in this program) and typed into in the delivery the user chose, at the run's pace.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "delivery/delivery.h"
#include "delivery/foreground_delivery.h"
#include "delivery/win32_line_typing.h"
#include "delivery/win32_target_level.h"

namespace ulmora::win32 {

class ForegroundSending final : public ForegroundInput {
public:
    // The delivery chosen now, and the pause between keys of the run in force.
    struct Choice {
        std::function<Delivery()> delivery;
        std::function<std::uint32_t()> keyDelayMs;
    };

    // WM_TIMER `pieceTimer` and the posted `stepMessage` go to `window`, which passes them on to
    // Typing(); `ended` is told when a line that outlived its tick has ended.
    void Attach(HWND window, UINT_PTR pieceTimer, UINT stepMessage, LineTyping::Ended ended, Choice choice);

    LineDelivery& Sender() { return delivery_; }
    LineTyping& Typing() { return typing_; }

    // ForegroundInput
    bool FindTopLevelWindow(const Text& title) override;
    std::vector<WindowId> VisibleWindowsTitled(const Text& title) override;
    bool TargetAboveProgram(std::optional<WindowId> window, const Text& title) override;
    bool AppActivate(const Text& title) override;
    std::vector<WindowSeen> VisibleTopLevelWindows() override;
    bool AppActivateWindow(WindowId window, const LineTarget& target) override;
    Typed SendKeys(const Text& keys) override;
    bool LineStillTyping() override { return typing_.Active(); }

private:
    // While a line is still being typed (a long one, or one with a pause between its keys) no
    // other window is brought to the front: that would send the rest of it there. The tick that
    // comes meanwhile types nothing; the sequential mode tries its line again on the next one.
    // Nor while a mouse button is held down in this program: a click must not lose its focus.
    bool MayActivate() const;

    LineTyping typing_;
    TargetLevelCheck level_;
    Choice choice_;
    ForegroundDelivery delivery_{*this};
};

}  // namespace ulmora::win32

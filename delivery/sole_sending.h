#pragma once
// The foreground sending's sharing for a program that types with the real system but shares
// nothing: alone at the keyboard (nobody typing, no other Ulmora), no target run as administrator,
// and the front not given back. The tick's driver and benchmark use it beside their own typing.
#include <cstdint>
#include <optional>

#include "delivery/foreground_delivery.h"

namespace ulmora {

class SoleSending : public TargetLevel, public TypingTurn, public FrontReturn {
public:
    bool TargetAboveProgram(std::optional<WindowId>, const Text&) override { return false; }
    std::int64_t KeyboardWaitMs() override { return 0; }
    bool TakeTurn() override { return true; }
    void GiveUpTurn() override {}
    WindowId WindowInFront() override { return 0; }
    WindowBefore DescribeWindow(WindowId window) override { return {window}; }
    bool ReturnFocusWanted() override { return false; }
    void GiveFrontBack(WindowId, WindowId) override {}
};

}  // namespace ulmora

#include "delivery/foreground_delivery.h"

#include <algorithm>

namespace ulmora {
bool ForegroundDelivery::TargetExists(const LineTarget& target) { return finder_.Exists(target); }

std::vector<WindowId> ForegroundDelivery::WindowsTitled(const LineTarget& target) { return finder_.Round(target); }

bool ForegroundDelivery::MayStart() {
    if (turns_.KeyboardWaitMs() > 0) {
        waiting_ = LineWait::Keyboard;
        return false;
    }
    if (!turn_) {
        if (!turns_.TakeTurn()) {
            waiting_ = LineWait::Turn;
            return false;
        }
        turn_ = true;
        before_ = front_.WindowInFront();
        targets_.clear();
    }
    waiting_ = LineWait::None;
    return true;
}

bool ForegroundDelivery::MayGoOn() {
    if (turns_.KeyboardWaitMs() > 0) {
        waiting_ = LineWait::Keyboard;
        return false;
    }
    if (!turn_) {
        // Only a look: the turn is taken when the line is sent again, which may be never (the
        // sending stopped meanwhile) and must then not hold up the other Ulmoras.
        if (!turns_.TakeTurn()) {
            waiting_ = LineWait::Turn;
            return false;
        }
        turns_.GiveUpTurn();
    }
    waiting_ = LineWait::None;
    return true;
}

LineOutcome ForegroundDelivery::SendLine(const LineTarget& target, const Text& keys) {
    if (!MayStart()) return LineOutcome::Waiting;
    moreFollow_ = target.moreWindowsFollow;
    const LineOutcome outcome = [&] {
        const std::optional<WindowId> window = finder_.For(target);
        if (!window && !LookedUpByTitleAlone(target)) return LineOutcome::NotInFront;  // none matches now
        // Keys sent to a program running as administrator would vanish without a word: refused
        // before that window is even brought to the front.
        if (level_.TargetAboveProgram(window, target.title)) return LineOutcome::Refused;
        const bool inFront = window ? forward_.AppActivateWindow(*window, target) : forward_.AppActivate(target.title);
        if (!inFront && forward_.ComingToFront()) {
            // Sent again once the window is in front (or has not come), the turn kept meanwhile.
            waiting_ = LineWait::Front;
            return LineOutcome::Waiting;
        }
        if (!inFront) return LineOutcome::NotInFront;
        if (const WindowId front = front_.WindowInFront();
            front != 0 && std::find(targets_.begin(), targets_.end(), front) == targets_.end())
            targets_.push_back(front);
        switch (typing_.TypeMessage(keys)) {
            case Typed::Later:
                waiting_ = LineWait::Clipboard;  // sent again shortly, the turn kept
                return LineOutcome::Waiting;
            case Typed::Nothing:
                return LineOutcome::NotStarted;
            case Typed::Broken:
                return LineOutcome::Cut;
            case Typed::Whole:
                break;
        }
        return LineOutcome::Sent;
    }();
    if (outcome != LineOutcome::Waiting && !moreFollow_ && !typing_.LineStillTyping()) EndTurn();
    return outcome;
}

void ForegroundDelivery::LineTypingEnded() {
    if (!moreFollow_) EndTurn();
}

void ForegroundDelivery::Stop() {
    waiting_ = LineWait::None;
    moreFollow_ = false;
    EndTurn();
}

void ForegroundDelivery::EndTurn() {
    if (!turn_) return;
    if (front_.ReturnFocusWanted() && ShouldGiveBack(front_.DescribeWindow(before_), targets_))
        front_.GiveFrontBack(before_, targets_.back());
    targets_.clear();
    turn_ = false;
    turns_.GiveUpTurn();
}

}  // namespace ulmora

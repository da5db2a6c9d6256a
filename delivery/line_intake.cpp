#include "delivery/line_intake.h"

namespace ulmora {
namespace {

// A slow editor reads a character (two key events) in about 6 ms; the bound allows 15 ms an event.
constexpr std::int64_t kBaseMs = 1000;
constexpr std::int64_t kPerKeyMs = 15;

}  // namespace

std::int64_t LineIntake::BoundMs(std::uint64_t keys) {
    constexpr std::uint64_t kMostKeys = 1'000'000;  // no overflow for any count
    return kBaseMs + kPerKeyMs * static_cast<std::int64_t>(keys < kMostKeys ? keys : kMostKeys);
}

void LineIntake::Begin(WindowId target) {
    if (Going()) Cancel();
    pressed_ = released_ = false;
    marker_ = (marker_ + 1) % kMarkers;
    keysAtBegin_ = watch_.KeysHandedOver();
    watching_ = watch_.Watch(target);
    state_ = Intake::Typing;
}

Intake LineIntake::KeysOut() {
    if (state_ != Intake::Typing) return state_;
    if (!watching_) return End(Intake::Unwatched);
    // A marker already down as far as the target has read could not tell the new press from it.
    if (watch_.MarkerReadDown(marker_) || !watch_.SendMarker(marker_, true)) return End(Intake::Unwatched);
    pressed_ = true;
    // The marker's two events count with the line's.
    dueMs_ = watch_.NowMs() + BoundMs(watch_.KeysHandedOver() - keysAtBegin_ + 2);
    state_ = Intake::Reading;
    return Step();
}

Intake LineIntake::Step() {
    if (state_ != Intake::Reading) return state_;
    const bool down = watch_.MarkerReadDown(marker_);
    if (!released_ && down) {
        // Every key before the press has been read; the release follows, so that no key of the
        // line is left unread when the focus moves.
        released_ = watch_.SendMarker(marker_, false);
        if (!released_) return End(Intake::Taken);  // nothing behind the press to wait for
        return state_;
    }
    if (released_ && !down) return End(Intake::Taken);
    // A target that closed read what it read; nothing of the line waits anywhere any more.
    if (watch_.TargetGone()) return End(Intake::Unwatched);
    if (watch_.NowMs() >= dueMs_) return End(Intake::NotTaken);
    return state_;
}

void LineIntake::Cancel() {
    if (!Going()) return;
    End(Intake::None);
}

Intake LineIntake::End(Intake how) {
    // A marker left down would stay down for every program.
    if (pressed_ && !released_) released_ = watch_.SendMarker(marker_, false);
    if (watching_) watch_.Unwatch();
    watching_ = false;
    state_ = how;
    return how;
}

}  // namespace ulmora

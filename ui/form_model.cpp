#include "ui/form_model.h"

#include "app/scheme_actions.h"
#include "targeting/window_finder.h"

namespace ulmora {

void FormModel::Tell(FormChange what) {
    for (const auto& view : views_) view(what);
}

RunState FormModel::RunNow() const {
    if (!run_.Running()) return RunState::Stopped;
    return run_.HoldingLine() ? RunState::HoldingLine : RunState::Sending;
}

void FormModel::SetCheck1Value(int value) {
    check1_ = value != 0;
    Tell(FormChange::Check1);
}

bool FormModel::PostsLost(bool allWindows) const {
    if (!effects_ || setup_.ChosenDelivery() != Delivery::Background) return false;
    // The window and control the tick would post to, as it looks for them.
    const ScanWindow target = TickTargetFor(target_, Delivery::Background);
    if (!target.TargetTitle || target.TargetTitle->empty()) return false;
    LineTarget wanted;
    wanted.title = *target.TargetTitle;
    if (target.PickedWindow != 0) wanted.picked = target.PickedWindow;
    return effects_->PostsReachNoKeys(wanted, target.TargetControl, allWindows);
}

void FormModel::RefuseDelivery() {
    SetCheck1Value(0);
    Check1_Click(state_, *this);
    if (effects_) effects_->ShowNotice(kNoPostedKeysNotice);
}

void FormModel::ClickCheck1(bool ticked) {
    // Only a start that would run is looked at: without content the box ticks and nothing runs.
    if (ticked && state_.ContentLoaded && PostsLost(setup_.Run().AllWindows)) {
        RefuseDelivery();
        return;
    }
    SetCheck1Value(ticked ? 1 : 0);
    Check1_Click(state_, *this);
}

void FormModel::Changed(FormChange what) {
    Tell(what);
    if ((what == FormChange::Setup || what == FormChange::Target) && run_.Running() &&
        PostsLost(run_.Settings().AllWindows))
        RefuseDelivery();
}

void FormModel::ClickOption(ShoutMode mode) {
    mode_ = mode;
    Tell(FormChange::Mode);
    if (mode == ShoutMode::Single) Option3_Click(*this);
}

void FormModel::AppendLines(std::vector<Text> lines) {
    const int first = state_.LineCount + 1;
    ulmora::AppendLines(state_, std::move(lines));
    edit_ = {first, {}};
    Tell(FormChange::LinesAdded);
}

void FormModel::DeleteLines(const std::vector<int>& selectedItems) {
    std::vector<int> removed = DeleteSelectedLines(state_, selectedItems);
    if (removed.empty()) return;
    edit_ = {0, std::move(removed)};
    Tell(FormChange::LinesRemoved);
}

void FormModel::ClearLines(ListEditPlatform& platform) {
    if (ClearAllLines(state_, platform)) Tell(FormChange::Lines);
}

void FormModel::LineSent(int line) {
    lineSent_ = line;
    Tell(FormChange::LineSent);
}

Scheme FormModel::CurrentScheme() const {
    Scheme scheme = SchemeOfState(state_, target_);
    scheme.interval = interval_;
    scheme.mode = mode_;
    scheme.settings = setup_.Settings();
    return scheme;
}

void FormModel::TakeScheme(const Scheme& scheme) {
    TakeSchemeState(scheme, state_, target_);
    interval_ = scheme.interval;
    mode_ = scheme.mode;
    setup_.TakeScheme(scheme.settings);
    Tell(FormChange::Lines);
    Tell(FormChange::Interval);
    Tell(FormChange::Mode);
    Tell(FormChange::Target);
    Tell(FormChange::Setup);
}

}  // namespace ulmora

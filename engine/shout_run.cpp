/*
 * Counts what a run has sent, marks when one of its limits is reached, and arranges windows and
 * random picks for its ticks. A tick calls BeginTick, then LineGoing before LineWentOut, which
 * records the text LineGoing stored. Reaching a limit only sets endDue_; the run keeps running
 * until Stop.
 */
#include "engine/shout_run.h"

#include <algorithm>
#include <chrono>

#include "engine/shout_tick.h"

namespace ulmora {

std::int64_t SteadyClock::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ShoutRun::Start(const RunSettings& settings) {
    settings_ = settings;
    running_ = true;
    linesSent_ = 0;
    endDue_ = RunEnd::None;
    tickCounted_ = false;
    order_.clear();
    round_.reset();
    lineTyped_.reset();
    messages_.reset();
    holding_ = false;
    deadline_.reset();
    // A setting of 0 means no deadline. The minutes are widened to 64 bits before they are
    // multiplied.
    if (clock_ && settings.StopAfterMinutes > 0)
        deadline_ = clock_->NowMs() + static_cast<std::int64_t>(settings.StopAfterMinutes) * 60'000;
}

void ShoutRun::Stop() {
    running_ = false;
    endDue_ = RunEnd::None;
    deadline_.reset();
    round_.reset();
    lineTyped_.reset();
    messages_.reset();  // a line going out in messages ends with the message that went last
    holding_ = false;
}

std::optional<std::int64_t> ShoutRun::TimeLeft() const {
    if (!deadline_) return std::nullopt;
    // A deadline is set only when there is a clock, so clock_ needs no test of its own here.
    return std::max<std::int64_t>(0, *deadline_ - clock_->NowMs());
}

bool ShoutRun::CheckDeadline() {
    if (!deadline_ || clock_->NowMs() < *deadline_) return false;
    // A line limit reached at the same moment keeps its own notice.
    if (endDue_ == RunEnd::None) endDue_ = RunEnd::Minutes;
    return true;
}

std::uint32_t ShoutRun::EndNumber() const {
    return endDue_ == RunEnd::Minutes ? settings_.StopAfterMinutes : settings_.StopAfterLines;
}

void ShoutRun::LineWentOut() {
    lastSent_ = tickText_;
    // Further windows of the same tick still update lastSent_ but stop here, so three windows add
    // one line.
    if (tickCounted_) return;
    tickCounted_ = true;
    ++linesSent_;
    if (settings_.StopAfterLines > 0 && linesSent_ >= settings_.StopAfterLines && endDue_ == RunEnd::None)
        endDue_ = RunEnd::Lines;
}

// With order_ A, B, C and C, D, A found, the result is A, C, D. B loses its place and would come
// back last.
std::vector<WindowId> ShoutRun::ArrangeWindows(const std::vector<WindowId>& found) {
    std::vector<WindowId> order;
    for (WindowId window : order_)
        if (std::find(found.begin(), found.end(), window) != found.end()) order.push_back(window);
    for (WindowId window : found)
        if (std::find(order.begin(), order.end(), window) == order.end()) order.push_back(window);
    order_ = order;
    return order;
}

int RandomPickAvoiding(const ShoutState& state, const std::optional<Text>& last, float r) {
    if (!last) return RandomPick(state.LineCount, r);
    int others = 0;
    for (int i = 1; i <= state.LineCount; ++i)
        if (state.Line(i) != *last) ++others;
    // Without this test, a list holding only the last text would ask for a pick among 0 lines.
    if (others == 0 || others == state.LineCount) return RandomPick(state.LineCount, r);
    // The k-th of the other lines, k drawn as the plain pick draws among all of them.
    int k = RandomPick(others, r);
    for (int i = 1; i <= state.LineCount; ++i)
        if (state.Line(i) != *last && --k == 0) return i;
    return RandomPick(state.LineCount, r);  // not reached: k <= others
}

}  // namespace ulmora

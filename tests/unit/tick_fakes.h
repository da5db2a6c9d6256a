#pragma once
// What the tests of the tick share: the generator with the values a test gives, the mode by its
// option button, and what a tick did put in words a test compares.
#include <deque>
#include <string>
#include <vector>

#include "engine/shout_tick.h"

namespace ulmora {

// Gives the values queued in `values` (0 once they run out) and notes each call in `calls`.
class FakeRandom : public RandomSource {
public:
    explicit FakeRandom(std::vector<std::string>* calls = nullptr) : calls_(calls) {}
    std::deque<float> values;
    void Randomize() override {
        if (calls_) calls_->push_back("randomize");
    }
    float Rnd() override {
        if (calls_) calls_->push_back("rnd");
        if (values.empty()) return 0.0f;
        const float r = values.front();
        values.pop_front();
        return r;
    }

private:
    std::vector<std::string>* calls_;
};

// Option1, Option2, Option3.
inline ShoutMode ModeOfOption(int option) {
    return option == 2 ? ShoutMode::Random : option == 3 ? ShoutMode::Single : ShoutMode::Sequential;
}

// "sent 2", "stop: target gone", "stop: elevated", "stop: lines 4", "stop: minutes 2" and, when the
// round goes on, "schedule"; in that order.
inline std::vector<std::string> Words(const TickOutcome& outcome) {
    std::vector<std::string> words;
    if (outcome.sent) words.push_back("sent " + std::to_string(outcome.sent->line));
    if (outcome.stopped) {
        switch (outcome.stopped->reason) {
            case StopReason::TargetGone:
                words.push_back("stop: target gone");
                break;
            case StopReason::TargetElevated:
                words.push_back("stop: elevated");
                break;
            case StopReason::Lines:
                words.push_back("stop: lines " + std::to_string(outcome.stopped->number));
                break;
            case StopReason::Minutes:
                words.push_back("stop: minutes " + std::to_string(outcome.stopped->number));
                break;
        }
    }
    if (outcome.stepSoon) words.push_back("schedule");
    return words;
}

inline bool AnyStop(const std::vector<std::string>& calls) {
    for (const std::string& call : calls)
        if (call.rfind("stop: ", 0) == 0) return true;
    return false;
}

}  // namespace ulmora

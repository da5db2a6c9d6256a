#pragma once
// What the tests of the tick share: the generator with the values a test gives, the mode by its
// option button, and what a tick did put in words a test compares.
#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "delivery/foreground_delivery.h"
#include "engine/shout_tick.h"
#include "tests/unit/foreground_fakes.h"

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

// A desktop for the foreground sending: the windows with the target's title, which of them come to
// the front and run as administrator, and how the keys go (the shared fakes of typing, the level,
// the turn and the front). Records the finding, the bringing forward, the keys and the generator's
// calls in `calls`; windows are numbers.
class FakeForeground : public WindowLookup, public WindowForward, public HoldClock {
public:
    std::vector<std::string> calls;
    WindowId front = 0;  // nothing in front that would be given back
    testing::FakeKeys keys{front, &calls};
    testing::FakeLevel level;
    testing::FakeTurn turn;
    testing::FakeFront fronts{front};
    ForegroundDelivery sender{keys, level, turn, fronts, *this, *this};
    FakeRandom random{&calls};
    std::deque<float>& randomValues = random.values;
    TickPorts Ports() { return {sender, random, this}; }

    std::set<Text> existingTitles{u"Chat"};  // top-level windows, hidden ones too
    std::vector<WindowId> windows;           // visible windows with the title, in z-order
    std::set<WindowId> staysBehind;          // these never come to the front
    std::set<Text>& elevatedTitles = level.elevatedTitles;  // the window with this title runs as administrator
    std::set<WindowId>& elevated = level.elevated;          // these run as administrator
    bool activationWorks = true;
    Typed& typed = keys.typed;                   // what every SendKeys call reports
    bool& typing = keys.typing;                  // a line is being typed in pieces
    bool& typeInPieces = keys.typeInPieces;      // every line starts typing in pieces
    std::int64_t& keyboardWaitMs = turn.keyboardWaitMs;  // the person is typing: lines wait this long
    bool& turnFree = turn.turnFree;              // false: another Ulmora has the turn

    static std::string Words(const Text& text) { return testing::Ascii(text); }
    bool FindTopLevelWindow(const Text& title) override {
        calls.push_back("find " + Words(title));
        return existingTitles.count(title) > 0;
    }
    std::vector<WindowId> VisibleWindowsTitled(const Text& title) override {
        calls.push_back("list " + Words(title));
        return windows;
    }
    std::vector<WindowSeen> VisibleTopLevelWindows() override { return {}; }
    bool AppActivate(const Text& title) override {
        calls.push_back("activate " + Words(title));
        return activationWorks;
    }
    bool ComingToFront() override { return false; }  // in front at once, or not at all
    bool AppActivateWindow(WindowId window, const LineTarget& target) override {
        calls.push_back("activate #" + std::to_string(window) + " " + Words(target.title));
        return staysBehind.count(window) == 0 && std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    // The wait as the window reads it: the keyboard's milliseconds; the end of a turn is unknown.
    std::optional<std::int64_t> KeyboardWaitLeftMs() override {
        return keyboardWaitMs > 0 ? std::optional<std::int64_t>(keyboardWaitMs) : std::nullopt;
    }

    // The key strings typed, each Enter after a line included.
    std::vector<std::string> Sends() const {
        std::vector<std::string> out;
        for (const auto& call : calls)
            if (call.rfind("send ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    // The lines typed, as "#window:keys" in a round and "keys" otherwise.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::string window;
        for (const std::string& call : calls) {
            if (call.rfind("activate #", 0) == 0) window = call.substr(9, call.find(' ', 9) - 9) + ":";
            if (call.rfind("send ", 0) == 0 && call != "send {Enter}") out.push_back(window + call.substr(5));
        }
        return out;
    }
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

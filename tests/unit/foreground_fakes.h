#pragma once
// The shared stand-ins for the foreground sending's own ports: typing, the target's level, the turn
// at the keyboard and giving the front back. The window in front is a number the test owns (or the
// fake desktop's), read by the typing and moved by giving the front back. A fake given a log notes
// in it what it was asked, in words a test compares.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "delivery/foreground_delivery.h"

namespace ulmora::testing {

using CallLog = std::vector<std::string>;

// ASCII as it is, every other character as "<code>".
inline std::string Ascii(const Text& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    return out;
}

// Typing into the window in front: every key string that went out, with the window it went to.
class FakeKeys : public KeyTyping {
public:
    struct Sent {
        WindowId window;
        Text keys;
    };
    explicit FakeKeys(const WindowId& front, CallLog* log = nullptr) : front_(front), log_(log) {}

    std::vector<Sent> sent;     // each Enter after a line included
    Typed typed = Typed::Whole;  // what every send reports
    int clipboardHeldFor = 0;    // that many sends find the clipboard held: nothing goes out yet
    bool typing = false;         // a line is still being typed
    bool typeInPieces = false;   // every line goes on being typed after its send

    // The line, and after a line that went out whole the keys that end it, as the real typing adds
    // them ("{Enter}" here: the format's After at its default).
    Typed TypeMessage(const Text& line) override {
        if (clipboardHeldFor > 0) {
            --clipboardHeldFor;
            return Typed::Later;
        }
        Record(line);
        if (typeInPieces) typing = true;
        if (typed == Typed::Whole) Record(u"{Enter}");
        return typed;
    }
    bool LineStillTyping() override { return typing; }

    // The lines typed (their Enters left out), as "window:keys".
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            if (s.keys != u"{Enter}") out.push_back(std::to_string(s.window) + ":" + Ascii(s.keys));
        return out;
    }

private:
    void Record(const Text& keys) {
        sent.push_back({front_, keys});
        if (log_) log_->push_back("send " + Ascii(keys));
    }

    const WindowId& front_;
    CallLog* log_;
};

// Windows that run as administrator, by number or, for a title alone, by title.
class FakeLevel : public TargetLevel {
public:
    std::set<WindowId> elevated;
    std::set<Text> elevatedTitles;

    bool TargetAboveProgram(std::optional<WindowId> window, const Text& title) override {
        return window ? elevated.count(*window) > 0 : elevatedTitles.count(title) > 0;
    }
};

// The keyboard and the turn among the Ulmoras of the session. A turn is taken only when free and
// not already held, and given up only when held.
class FakeTurn : public TypingTurn {
public:
    explicit FakeTurn(CallLog* log = nullptr) : log_(log) {}

    std::int64_t keyboardWaitMs = 0;  // the person is typing: lines wait this long
    bool turnFree = true;             // false: another Ulmora has the turn
    bool turnHeld = false;

    std::int64_t KeyboardWaitMs() override { return keyboardWaitMs; }
    bool TakeTurn() override {
        if (!turnFree) return false;
        EXPECT_FALSE(turnHeld) << "the turn is taken once";
        turnHeld = true;
        if (log_) log_->push_back("take turn");
        return true;
    }
    void GiveUpTurn() override {
        EXPECT_TRUE(turnHeld) << "only a turn taken is given up";
        turnHeld = false;
        if (log_) log_->push_back("give up turn");
    }

private:
    CallLog* log_;
};

// The window in front; every other window is another program's, open and shown. Giving the front
// back puts the window asked for in front.
class FakeFront : public FrontReturn {
public:
    explicit FakeFront(WindowId& front, CallLog* log = nullptr) : front_(front), log_(log) {}

    bool returnFocus = false;  // the run's ReturnFocus

    WindowId WindowInFront() override { return front_; }
    WindowBefore DescribeWindow(WindowId window) override {
        if (window == 0) return {};
        return {window, true, true, false, false};
    }
    bool ReturnFocusWanted() override { return returnFocus; }
    void GiveFrontBack(WindowId window, WindowId target) override {
        if (log_) log_->push_back("back to #" + std::to_string(window) + " after #" + std::to_string(target));
        front_ = window;
    }

private:
    WindowId& front_;
    CallLog* log_;
};

}  // namespace ulmora::testing

// The line counts, and the front may move, only once the target has read every key of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "delivery/line_intake.h"

namespace ulmora {
namespace {

constexpr WindowId kTarget = 7;

// A target reading its input queue at its own pace, and the watch on it. Keys are typed into the
// queue; the target reads `perMs` events each millisecond of the test's clock except while it
// pauses (as a program does that repaints in the middle of a line) or hangs. The marker is an
// event of the queue like any other; the key state the watch reads is what the target has read.
class ReadingTarget final : public IntakeWatch {
public:
    struct Event {
        enum Kind { Key, Press, Release } kind = Key;
        int marker = 0;
    };

    int perMs = 1;
    std::int64_t pauseFromMs = -1;  // reads nothing from then on for pauseMs
    std::int64_t pauseMs = 0;
    bool hangs = false;
    bool watchable = true;
    bool markerSendFails = false;
    bool closed = false;

    void Type(int keys) {
        for (int i = 0; i < keys; ++i) queue_.push_back(Event{});
        handedOver_ += static_cast<std::uint64_t>(keys);
    }
    // One millisecond of the target's life.
    void Tick() {
        const bool paused = pauseFromMs >= 0 && now_ >= pauseFromMs && now_ < pauseFromMs + pauseMs;
        if (!hangs && !paused) {
            for (int i = 0; i < perMs && read_ < queue_.size(); ++i) {
                const Event event = queue_[read_++];
                if (event.kind == Event::Press) markerDown_[event.marker] = true;
                if (event.kind == Event::Release) markerDown_[event.marker] = false;
            }
        }
        ++now_;
    }
    std::size_t Unread() const { return queue_.size() - read_; }
    std::size_t KeysUnread() const {
        std::size_t keys = 0;
        for (std::size_t i = read_; i < queue_.size(); ++i) keys += queue_[i].kind == Event::Key ? 1 : 0;
        return keys;
    }
    bool Watched() const { return watched_; }
    int Presses() const { return presses_; }
    int Releases() const { return releases_; }
    std::int64_t now() const { return now_; }

    bool Watch(WindowId target) override {
        watched_ = watchable && target == kTarget;
        return watched_;
    }
    void Unwatch() override { watched_ = false; }
    bool SendMarker(int marker, bool press) override {
        if (markerSendFails) return false;
        EXPECT_TRUE(marker >= 0 && marker < LineIntake::kMarkers);
        queue_.push_back(Event{press ? Event::Press : Event::Release, marker});
        ++(press ? presses_ : releases_);
        return true;
    }
    bool MarkerReadDown(int marker) override { return watched_ && markerDown_[marker]; }
    bool TargetGone() override { return closed; }
    std::uint64_t KeysHandedOver() override { return handedOver_; }
    std::int64_t NowMs() override { return now_; }

private:
    std::vector<Event> queue_;
    std::size_t read_ = 0;
    bool markerDown_[LineIntake::kMarkers] = {};
    bool watched_ = false;
    int presses_ = 0;
    int releases_ = 0;
    std::uint64_t handedOver_ = 0;
    std::int64_t now_ = 0;
};

// Types a line of `keys` events into the target, then steps the intake once a millisecond until it
// ends; the time it ended, on the target's clock.
struct LineRun {
    Intake end = Intake::None;
    std::int64_t endedMs = -1;
    std::size_t keysUnreadAtEnd = 0;
    std::int64_t lastKeyReadMs = -1;  // when the target read the line's last key
};

LineRun SendLine(ReadingTarget& target, LineIntake& intake, int keys, std::int64_t limitMs = 60'000) {
    LineRun run;
    intake.Begin(kTarget);
    target.Type(keys);
    Intake state = intake.KeysOut();
    while (state == Intake::Reading && target.now() < limitMs) {
        target.Tick();
        if (run.lastKeyReadMs < 0 && target.KeysUnread() == 0) run.lastKeyReadMs = target.now();
        state = intake.Step();
    }
    run.end = state;
    run.endedMs = target.now();
    run.keysUnreadAtEnd = target.KeysUnread();
    return run;
}

TEST(LineIntake, SlowReaderIsWaitedForUntilItHasReadTheLastKey) {
    // A line of 400 events read at one event every millisecond, and at five: taken once read,
    // never before, within a few steps of the target's own reading time.
    for (const int perMs : {1, 5}) {
        ReadingTarget target;
        target.perMs = perMs;
        LineIntake intake(target);
        const LineRun run = SendLine(target, intake, 400);
        EXPECT_EQ(run.end, Intake::Taken) << perMs;
        EXPECT_EQ(run.keysUnreadAtEnd, 0u) << perMs;
        EXPECT_GE(run.endedMs, run.lastKeyReadMs) << perMs;
        EXPECT_LE(run.endedMs, run.lastKeyReadMs + 3) << perMs;
        EXPECT_EQ(target.Unread(), 0u) << "the marker's release is read too";
        EXPECT_FALSE(target.Watched());
    }
}

TEST(LineIntake, TargetThatStopsInTheMiddleToRepaintIsNotTakenForDone) {
    ReadingTarget target;
    target.perMs = 2;
    target.pauseFromMs = 50;  // 100 of 300 events read, then 400 ms of painting
    target.pauseMs = 400;
    LineIntake intake(target);
    intake.Begin(kTarget);
    target.Type(300);
    ASSERT_EQ(intake.KeysOut(), Intake::Reading);
    while (target.now() < 449) {
        target.Tick();
        ASSERT_EQ(intake.Step(), Intake::Reading) << "at " << target.now() << " ms, " << target.KeysUnread() << " unread";
    }
    while (intake.Step() == Intake::Reading) target.Tick();
    EXPECT_EQ(intake.state(), Intake::Taken);
    EXPECT_EQ(target.KeysUnread(), 0u);
}

TEST(LineIntake, TargetThatNeverFinishesIsNotTakenAtTheBoundThatGrowsWithTheLine) {
    for (const int keys : {10, 400}) {
        ReadingTarget target;
        target.hangs = true;
        LineIntake intake(target);
        const LineRun run = SendLine(target, intake, keys);
        EXPECT_EQ(run.end, Intake::NotTaken) << keys;
        EXPECT_EQ(run.endedMs, LineIntake::BoundMs(static_cast<std::uint64_t>(keys) + 2)) << keys;
        EXPECT_EQ(target.Releases(), 1) << "the marker is never left down";
        EXPECT_FALSE(target.Watched());
    }
    EXPECT_GT(LineIntake::BoundMs(402), LineIntake::BoundMs(12));
    EXPECT_GE(LineIntake::BoundMs(0), 1000);
    // A slow editor's 200 characters (about 1.2 s) are well inside their bound.
    EXPECT_GE(LineIntake::BoundMs(402), 3 * 1200);
}

TEST(LineIntake, TargetThatReadsPartOfTheLineBeforeHangingIsNotTaken) {
    ReadingTarget target;
    target.pauseFromMs = 20;
    target.pauseMs = 1'000'000;
    LineIntake intake(target);
    const LineRun run = SendLine(target, intake, 100);
    EXPECT_EQ(run.end, Intake::NotTaken);
    EXPECT_GT(run.keysUnreadAtEnd, 0u);
}

TEST(LineIntake, LineWhoseReadingCannotBeWatchedCountsAsItsKeysWentOut) {
    struct Case {
        const char* what;
        bool watchable;
        bool markerSendFails;
    };
    for (const Case& c : {Case{"input not shared", false, false}, Case{"marker not sent", true, true}}) {
        ReadingTarget target;
        target.watchable = c.watchable;
        target.markerSendFails = c.markerSendFails;
        LineIntake intake(target);
        intake.Begin(kTarget);
        target.Type(20);
        EXPECT_EQ(intake.KeysOut(), Intake::Unwatched) << c.what;
        EXPECT_FALSE(intake.Going()) << c.what;
        EXPECT_FALSE(target.Watched()) << c.what;
    }
}

TEST(LineIntake, TargetThatClosesWhileReadingEndsTheWatchAsIfItWereNotWatched) {
    ReadingTarget target;
    target.pauseFromMs = 5;
    target.pauseMs = 1'000'000;
    LineIntake intake(target);
    intake.Begin(kTarget);
    target.Type(100);
    ASSERT_EQ(intake.KeysOut(), Intake::Reading);
    for (int i = 0; i < 10; ++i) target.Tick();
    ASSERT_EQ(intake.Step(), Intake::Reading);
    target.closed = true;
    EXPECT_EQ(intake.Step(), Intake::Unwatched) << "not held up for the whole bound";
    EXPECT_EQ(target.Releases(), 1);
    EXPECT_FALSE(target.Watched());
}

TEST(LineIntake, LineGivenUpLetsGoOfTheMarkerAndStopsWatching) {
    ReadingTarget target;
    target.hangs = true;
    LineIntake intake(target);
    intake.Begin(kTarget);
    target.Type(20);
    ASSERT_EQ(intake.KeysOut(), Intake::Reading);
    intake.Cancel();
    EXPECT_EQ(intake.state(), Intake::None);
    EXPECT_EQ(target.Presses(), 1);
    EXPECT_EQ(target.Releases(), 1);
    EXPECT_FALSE(target.Watched());

    // Cut before its last key: no marker at all.
    ReadingTarget cut;
    LineIntake cutIntake(cut);
    cutIntake.Begin(kTarget);
    cut.Type(5);
    cutIntake.Cancel();
    EXPECT_EQ(cut.Presses(), 0);
    EXPECT_FALSE(cut.Watched());
}

TEST(LineIntake, NextLineStartsAfreshAfterOneThatWasNotTaken) {
    ReadingTarget target;
    target.hangs = true;
    LineIntake intake(target);
    ASSERT_EQ(SendLine(target, intake, 10).end, Intake::NotTaken);
    target.hangs = false;  // the target reads again, the old line first
    target.perMs = 1;
    const LineRun run = SendLine(target, intake, 10, target.now() + 60'000);
    EXPECT_EQ(run.end, Intake::Taken);
    EXPECT_EQ(run.keysUnreadAtEnd, 0u) << "the old line's marker passed for the new one's";
}

}  // namespace
}  // namespace ulmora

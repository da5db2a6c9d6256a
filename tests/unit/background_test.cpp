// 后台发送: the messages a line becomes, their posting under the target's queue limit and at the
// run's pace, finding the control again by its place, and the delivery's answers to the tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>
#include <string>

#include "delivery/background_delivery.h"
#include "delivery/background_messages.h"
#include "delivery/background_posting.h"
#include "targeting/control_place.h"
#include "delivery/key_events.h"
#include "delivery/message_keys.h"
#include "tests/unit/window_fakes.h"

namespace ulmora {

inline void PrintTo(const PostedMessage& m, std::ostream* os) {
    *os << std::hex << "{msg " << m.message << ", w " << m.wParam << ", l " << m.lParam << "}" << std::dec;
}

namespace {

using ::testing::ElementsAre;
using testing::FakeTitledWindows;
using testing::FakeTree;
using testing::GameWindow;
using ::testing::ElementsAreArray;
using Clock = BackgroundPosting::Clock;
using std::chrono::milliseconds;
using std::chrono::microseconds;

// A US-like layout: letters (Shift for capitals) with the scan codes of a few keys, digits, and
// what Shift makes of "1".
class ScanLayout : public KeyboardLayout {
public:
    std::optional<KeyStroke> StrokeFor(char16_t unit) const override {
        if (unit >= u'a' && unit <= u'z') return KeyStroke{static_cast<std::uint8_t>(unit - 32), 0, true};
        if (unit >= u'A' && unit <= u'Z') return KeyStroke{static_cast<std::uint8_t>(unit), kShift, true};
        if (unit >= u'0' && unit <= u'9') return KeyStroke{static_cast<std::uint8_t>(unit), 0, false};
        return std::nullopt;
    }
    bool CapsLockOn() const override { return false; }
    std::uint8_t ScanCodeOf(std::uint8_t virtualKey) const override {
        switch (virtualKey) {
        case 'A': return 0x1E;
        case 'C': return 0x2E;
        case 'X': return 0x2D;
        default: return 0;
        }
    }
    std::optional<char16_t> ShiftedCharacter(char16_t unit) const override {
        if (unit == u'1') return u'!';
        return std::nullopt;
    }
};

PostedMessage M(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) { return {message, wParam, lParam}; }

std::vector<PostedKey> Plan(TextView keys) {
    const ScanLayout layout;
    return PlanPostedKeys(KeyActionsFor(keys), layout);
}

std::vector<PostedMessage> Flat(const std::vector<PostedKey>& keys) {
    std::vector<PostedMessage> all;
    for (const PostedKey& key : keys) all.insert(all.end(), key.begin(), key.end());
    return all;
}

TEST(PlanPostedKeys, EachKindOfKey_ShouldBecomeTheMessagesAKeyPressMakes) {
    struct Case {
        const char16_t* keys;
        std::vector<PostedMessage> messages;
        std::size_t keyCount;
    };
    const Case cases[] = {
        {u"ax", {M(wm::Char, 'a', 0x001E0001), M(wm::Char, 'x', 0x002D0001)}, 2},
        {u"中文", {M(wm::Char, 0x4E2D, 1), M(wm::Char, 0x6587, 1)}, 2},
        // A surrogate pair: two characters of one key.
        {u"😀", {M(wm::Char, 0xD83D, 1), M(wm::Char, 0xDE00, 1)}, 1},
        // Enter and the other keys that make a character: the key alone; the target's loop makes
        // the character of the key-down.
        {u"~", {M(wm::KeyDown, vk::Return, 0x001C0001), M(wm::KeyUp, vk::Return, 0xC01C0001)}, 1},
        {u"{TAB}", {M(wm::KeyDown, vk::Tab, 0x000F0001), M(wm::KeyUp, vk::Tab, 0xC00F0001)}, 1},
        {u"{BS}{ESC}",
         {M(wm::KeyDown, vk::Back, 0x000E0001), M(wm::KeyUp, vk::Back, 0xC00E0001),
          M(wm::KeyDown, vk::Escape, 0x00010001), M(wm::KeyUp, vk::Escape, 0xC0010001)},
         2},
        // An arrow carries the extended-key bit.
        {u"{LEFT}", {M(wm::KeyDown, vk::Left, 0x014B0001), M(wm::KeyUp, vk::Left, 0xC14B0001)}, 1},
        {u"+a+1", {M(wm::Char, 'A', 0x001E0001), M(wm::Char, '!', 1)}, 2},
        // Ctrl and the letter's control character, never the letter's key (it would type "a").
        {u"^a", {M(wm::KeyDown, vk::Control, 0x001D0001), M(wm::Char, 0x01, 0x001E0001), M(wm::KeyUp, vk::Control, 0xC01D0001)}, 1},
        {u"^1", {M(wm::KeyDown, vk::Control, 0x001D0001), M(wm::KeyUp, vk::Control, 0xC01D0001)}, 1},
        // Alt's own press and release are system keys; so is every key under it, with the context bit.
        {u"%{F4}",
         {M(wm::SysKeyDown, vk::Menu, 0x20380001), M(wm::SysKeyDown, vk::F1 + 3, 0x203E0001),
          M(wm::SysKeyUp, vk::F1 + 3, 0xE03E0001), M(wm::SysKeyUp, vk::Menu, 0xC0380001)},
         1},
        {u"%a",
         {M(wm::SysKeyDown, vk::Menu, 0x20380001), M(wm::SysKeyDown, 'A', 0x201E0001), M(wm::SysKeyUp, 'A', 0xE01E0001),
          M(wm::SysKeyUp, vk::Menu, 0xC0380001)},
         1},
        // A group holds Ctrl from its first key to its last.
        {u"^(ac)",
         {M(wm::KeyDown, vk::Control, 0x001D0001), M(wm::Char, 0x01, 0x001E0001), M(wm::Char, 0x03, 0x002E0001),
          M(wm::KeyUp, vk::Control, 0xC01D0001)},
         2},
        {u"{x 3}", {M(wm::Char, 'x', 0x002D0001), M(wm::Char, 'x', 0x002D0001), M(wm::Char, 'x', 0x002D0001)}, 3},
    };
    for (const Case& c : cases) {
        const std::u16string keys(c.keys);
        SCOPED_TRACE(std::string(keys.begin(), keys.end()));
        const std::vector<PostedKey> planned = Plan(keys);
        EXPECT_THAT(Flat(planned), ElementsAreArray(c.messages));
        EXPECT_EQ(planned.size(), c.keyCount);
    }
}

TEST(PlanPostedKeys, ALine_ShouldEndWithItsEnter_EvenWhenTheSyntaxRejectsIt) {
    const ScanLayout layout;
    const std::vector<PostedMessage> messages = Flat(PlanPostedKeys(LineActionsWithEnter(u"100%"), layout));
    EXPECT_THAT(messages, ElementsAre(M(wm::Char, '1', 1), M(wm::Char, '0', 1), M(wm::Char, '0', 1), M(wm::Char, '%', 1),
                                      M(wm::KeyDown, vk::Return, 0x001C0001), M(wm::KeyUp, vk::Return, 0xC01C0001)));
}

// A target with a message loop and a single-line edit. The system refuses posts beyond the queue's
// room. Each answer to a sent message comes from inside its GetMessage, which then hands it the next
// posted message; its TranslateMessage queues the character of a key-down at the end of the queue,
// behind whatever waits there.
struct FakeTarget {
    std::size_t room = 10'000;
    bool answers = true;
    std::deque<PostedMessage> waiting;
    std::size_t mostWaiting = 0;
    std::vector<PostedMessage> read;
    Text edit;
    std::vector<Text> lines;  // submitted with Enter
    std::optional<std::size_t> goneAfter;
    bool elevated = false;

    PostResult Post(const PostedMessage& m) {
        if (elevated) return PostResult::Refused;
        if (goneAfter && read.size() + waiting.size() >= *goneAfter) return PostResult::Gone;
        if (waiting.size() >= room) return PostResult::QueueFull;
        waiting.push_back(m);
        mostWaiting = std::max(mostWaiting, waiting.size());
        return PostResult::Posted;
    }
    // Asks answered in the same turn of its loop as the one before, reading nothing more (the next
    // ask came while it was still answering).
    int sameTurnAnswers = 0;
    int answeredThisTurn = 0;
    std::optional<Clock::duration> Answer() {
        if (!answers) return std::nullopt;
        if (answeredThisTurn > 0 && answeredThisTurn <= sameTurnAnswers) {
            ++answeredThisTurn;
            return microseconds(100);
        }
        answeredThisTurn = 1;
        ReadOne();
        return microseconds(100);
    }
    void ReadOne() {
        if (waiting.empty()) return;
        const PostedMessage m = waiting.front();
        waiting.pop_front();
        read.push_back(m);
        if (m.message == wm::KeyDown) {
            const char16_t made = m.wParam == vk::Return ? u'\r' : m.wParam == vk::Back ? u'\b' : 0;
            if (made) waiting.push_back(M(wm::Char, made, m.lParam));
        } else if (m.message == wm::Char) {
            if (m.wParam == u'\r') {
                lines.push_back(std::exchange(edit, Text()));
            } else if (m.wParam == u'\b') {
                if (!edit.empty()) edit.pop_back();
            } else {
                edit += static_cast<char16_t>(m.wParam);
            }
        }
    }
    void ReadAll() {
        while (!waiting.empty()) ReadOne();
    }
};

// Runs the posting the way the window does: a step whenever it is due, the clock moving on to it.
BackgroundPosting::State RunPosting(BackgroundPosting& posting, FakeTarget& target, int maxSteps = 100'000) {
    Clock::time_point now{};
    const BackgroundPosting::Post post = [&](const PostedMessage& m) { return target.Post(m); };
    const BackgroundPosting::Answers answers = [&] { return target.Answer(); };
    for (int i = 0; i < maxSteps && posting.Step(now, post, answers) == BackgroundPosting::State::Posting; ++i)
        now = std::max(now, posting.Due());
    return posting.state();
}

BackgroundPosting Posting(TextView line, std::uint32_t pauseMs = 0) {
    const ScanLayout layout;
    return BackgroundPosting(PlanPostedKeys(LineActionsWithEnter(Text(line)), layout), milliseconds(pauseMs));
}

// A message posted in its format: the default is the line and its Enter as ever; otherwise the
// Before keys, read by the target, then the pause, then the line and the After keys.
TEST(BackgroundPosting, AMessage_ShouldPostTheFormatAroundTheLine_ThePauseAfterTheBeforeKeysRead) {
    const ScanLayout layout;
    const PostedMessageKeys plain = PlanPostedMessage(MessageFor(SendFormat{}, u"ab"), layout);
    EXPECT_EQ(plain.keys, PlanPostedKeys(LineActionsWithEnter(u"ab"), layout));
    EXPECT_EQ(plain.pause, milliseconds(0));

    struct Case {
        SendFormat format;
        std::vector<Text> lines;  // what the target's edit submitted
        Text left;                // and what is left in it
    };
    const Case cases[] = {
        {{u"{ENTER}", 200, u"{ENTER}", 0}, {u"", u"ab"}, u""},  // a chat that opens with Enter
        {{u"/y ", 0, u"{ENTER}", 0}, {u"/y ab"}, u""},
        {{u"", 150, u"", 0}, {}, u"ab"},                        // nothing after: nothing submitted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format.Before.begin(), c.format.Before.end()));
        FakeTarget target;
        PostedMessageKeys message = PlanPostedMessage(MessageFor(c.format, u"ab"), layout);
        const std::size_t beforeKeys = message.pauseAfter;
        BackgroundPosting posting(std::move(message.keys), milliseconds(0));
        posting.PauseAfter(beforeKeys, milliseconds(c.format.BeforePause));
        // Each post with the time it went and what the target had read by then.
        std::vector<std::pair<Clock::time_point, std::size_t>> posts;
        Clock::time_point now{};
        const BackgroundPosting::Post post = [&](const PostedMessage& m) {
            posts.emplace_back(now, target.read.size());
            return target.Post(m);
        };
        const BackgroundPosting::Answers answers = [&] { return target.Answer(); };
        for (int i = 0; i < 1000 && posting.Step(now, post, answers) == BackgroundPosting::State::Posting; ++i)
            now = std::max(now, posting.Due());
        ASSERT_EQ(posting.state(), BackgroundPosting::State::Done);
        target.ReadAll();
        EXPECT_EQ(target.lines, c.lines);
        EXPECT_EQ(target.edit, c.left);
        // The line's first message: the pause after the last of the Before's, all of them read.
        const std::size_t first = Flat(PlanPostedKeys(KeyActionsFor(c.format.Before), layout)).size();
        ASSERT_LT(first, posts.size());
        const Clock::time_point lastBefore = first > 0 ? posts[first - 1].first : Clock::time_point{};
        EXPECT_GE(posts[first].first - lastBefore, milliseconds(c.format.BeforePause));
        if (c.format.BeforePause > 0) EXPECT_GE(posts[first].second, first) << "the Before keys were read first";
    }
}

TEST(BackgroundPosting, TheCharactersTheTargetsLoopMakes_ShouldComeInTheirPlace_LineAfterLine) {
    FakeTarget target;
    for (const char16_t* line : {u"abc{BS}d~x", u"second", u"{BS}{BS}third"}) {
        BackgroundPosting posting = Posting(line);
        EXPECT_EQ(RunPosting(posting, target), BackgroundPosting::State::Done);
    }
    target.ReadAll();
    EXPECT_THAT(target.lines, ElementsAre(u"abd", u"x", u"second", u"third"));
}

TEST(BackgroundPosting, ACharacterTheLoopMakes_ShouldKeepItsPlace_WhenTwoAsksAreAnsweredInOneTurn) {
    // Under load the target's GetMessage may answer the next ask too before it hands out a posted
    // message: one turn, two answers. The Backspace's character must still come before the g, and
    // the first line's Enter before the next line.
    FakeTarget target;
    target.sameTurnAnswers = 1;
    for (const char16_t* line : {u"abcdef{BS}g", u"next"}) {
        BackgroundPosting posting = Posting(line);
        EXPECT_EQ(RunPosting(posting, target), BackgroundPosting::State::Done);
    }
    target.ReadAll();
    EXPECT_THAT(target.lines, ElementsAre(u"abcdeg", u"next"));
}

TEST(BackgroundPosting, ALongLine_ShouldArriveWhole_WithNoMoreThanABatchWaiting) {
    // {x 1000} twelve times and its Enter: more messages than the system lets wait for one thread.
    Text line;
    for (int i = 0; i < 12; ++i) line += u"{x 1000}";
    for (std::size_t room : {std::size_t{10'000}, std::size_t{300}}) {  // 300: the target's own posts took the rest
        SCOPED_TRACE(room);
        FakeTarget target;
        target.room = room;
        BackgroundPosting posting = Posting(line);
        EXPECT_EQ(RunPosting(posting, target), BackgroundPosting::State::Done);
        target.ReadAll();
        ASSERT_EQ(target.lines.size(), 1u);
        EXPECT_TRUE(target.lines[0] == Text(12'000, u'x'));
        EXPECT_LE(target.mostWaiting, std::min(room, kPostsPerBatch));
    }
}

TEST(BackgroundPosting, ALineShorterThanABatch_ShouldGoOutWhole_WithoutWaitingForTheTarget) {
    FakeTarget target;
    target.answers = false;  // busy: it reads nothing meanwhile
    BackgroundPosting posting = Posting(u"{x 1000}");
    RunPosting(posting, target, 50);
    EXPECT_EQ(target.waiting.size(), 1002u);  // the x, the Enter's key-down and key-up
    EXPECT_THAT(std::vector<PostedMessage>(target.waiting.end() - 2, target.waiting.end()),
                ElementsAre(M(wm::KeyDown, vk::Return, 0x001C0001), M(wm::KeyUp, vk::Return, 0xC01C0001)));
}

TEST(BackgroundPosting, ATargetThatDoesNotAnswer_ShouldGetNoSecondBatch) {
    FakeTarget target;
    target.answers = false;
    Text line;  // a batch of x (at most {x 1000} at a time), then more
    for (std::size_t n = 0; n < kPostsPerBatch; n += 1000) line += u"{x 1000}";
    BackgroundPosting posting = Posting(line + u"{y 1000}");
    EXPECT_EQ(RunPosting(posting, target, 50), BackgroundPosting::State::Posting);
    EXPECT_EQ(target.waiting.size(), kPostsPerBatch);
    target.answers = true;
    EXPECT_EQ(RunPosting(posting, target), BackgroundPosting::State::Done);
    target.ReadAll();
    ASSERT_EQ(target.lines.size(), 1u);
    EXPECT_TRUE(target.lines[0] == Text(kPostsPerBatch, u'x') + Text(1000, u'y'));
}

TEST(BackgroundPosting, WithAPause_OneKeyShouldGoAtATime_ThePauseAfterIt) {
    FakeTarget target;
    const BackgroundPosting::Post post = [&](const PostedMessage& m) { return target.Post(m); };
    const BackgroundPosting::Answers answers = [&] { return target.Answer(); };
    BackgroundPosting posting = Posting(u"a中", 30);
    const Clock::time_point start{milliseconds(1000)};

    EXPECT_EQ(posting.Step(start, post, answers), BackgroundPosting::State::Posting);
    EXPECT_THAT(target.waiting, ElementsAre(M(wm::Char, 'a', 0x001E0001)));
    EXPECT_EQ(posting.Due(), start + milliseconds(30));
    posting.Step(start + milliseconds(29), post, answers);
    EXPECT_EQ(target.waiting.size(), 1u);
    posting.Step(start + milliseconds(30), post, answers);
    EXPECT_EQ(target.waiting.size(), 2u);
    // The Enter, its key-down and key-up together after the pause; done once the target has read
    // it and the '\r' its loop made.
    EXPECT_EQ(posting.Step(start + milliseconds(60), post, answers), BackgroundPosting::State::Done);
    EXPECT_THAT(target.lines, ElementsAre(u"a中"));
}

// A target that also reads on its own, one message every `readEvery` of the test's clock, as a
// program does that is slower than the posting. An answer takes `busyAnswer` while it still has
// something to read and `idleAnswer` once it has read everything; the clock moves on meanwhile.
struct ReadingTarget : FakeTarget {
    Clock::time_point now{};
    Clock::time_point lastRead{};
    Clock::duration readEvery = milliseconds(1);
    Clock::duration busyAnswer = microseconds(300);
    Clock::duration idleAnswer = microseconds(100);
    Clock::duration everyOtherAnswer{};  // when set, every other answer takes this long instead
    int answers = 0;
    int answersWhileReading = 0;
    Clock::duration answering{};  // the time the answers themselves took

    void ReadUntil(Clock::time_point until) {
        for (; lastRead + readEvery <= until && !waiting.empty(); lastRead += readEvery) ReadOne();
        if (waiting.empty()) lastRead = until;
    }
    std::optional<Clock::duration> Answer() {
        ReadUntil(now);
        const bool reading = !waiting.empty();
        answersWhileReading += reading ? 1 : 0;
        Clock::duration took = reading ? busyAnswer : idleAnswer;
        if (everyOtherAnswer.count() > 0 && ++answers % 2 == 0) took = everyOtherAnswer;
        now += took;
        answering += took;
        ReadOne();
        return took;
    }
    // Runs the posting the way the window does; the time from the start to its end.
    Clock::duration Run(BackgroundPosting& posting, ReadMark* mark = nullptr) {
        const Clock::time_point start = now;
        const BackgroundPosting::Post post = [&](const PostedMessage& m) { return Post(m); };
        const BackgroundPosting::Answers answers = [&] { return Answer(); };
        for (int i = 0; i < 100'000; ++i) {
            ReadUntil(now);
            if (posting.Step(now, post, answers, mark) != BackgroundPosting::State::Posting) break;
            now = std::max(now, posting.Due());
        }
        return now - start;
    }
};

TEST(BackgroundPosting, TheEndOfALine_ShouldBeAskedAbout_OnlyOnceTheTargetHasReadIt) {
    ReadingTarget target;
    // A short line first, read before the first answer is asked: the target's quickest answer.
    BackgroundPosting first = Posting(u"hello");
    target.Run(first);
    ASSERT_EQ(first.state(), BackgroundPosting::State::Done);
    EXPECT_EQ(first.QuickestAnswer(), target.idleAnswer);
    EXPECT_EQ(target.answersWhileReading, 0);

    // A long one takes the target 102 ms to read: a few answers at growing intervals find it still
    // reading, not one between each two of its messages; the line ends soon after it is read.
    const ScanLayout layout;
    BackgroundPosting second(PlanPostedKeys(LineActionsWithEnter(Text(100, u'x')), layout), milliseconds(0),
                             first.QuickestAnswer());
    const Clock::duration took = target.Run(second);
    EXPECT_EQ(second.state(), BackgroundPosting::State::Done);
    EXPECT_LE(target.answersWhileReading, 6);
    EXPECT_LE(took, milliseconds(220));
    target.ReadAll();
    EXPECT_THAT(target.lines, ElementsAre(u"hello", Text(100, u'x')));
}

TEST(BackgroundPosting, ATargetThatAnswersSlowly_ShouldNotHoldTheLineUpForLong) {
    // Its quickest answer was 0.1 ms; now, with nothing to read, every answer takes 5 ms (it is
    // loaded), or every other one does (a machine loaded now and then), for a short and a long line.
    for (const std::size_t length : {std::size_t{100}, std::size_t{1000}}) {
        for (const bool everyOther : {false, true}) {
            SCOPED_TRACE(::testing::Message() << length << (everyOther ? " every other answer slow" : " all slow"));
            ReadingTarget target;
            target.readEvery = microseconds(10);
            target.busyAnswer = target.idleAnswer = everyOther ? microseconds(100) : milliseconds(5);
            if (everyOther) target.everyOtherAnswer = milliseconds(5);
            const ScanLayout layout;
            std::vector<PostedKey> keys = PlanPostedKeys(LineActionsWithEnter(Text(length, u'x')), layout);
            std::size_t messages = 0;
            for (const PostedKey& key : keys) messages += key.size();
            BackgroundPosting posting(std::move(keys), milliseconds(0), microseconds(100));
            const Clock::duration took = target.Run(posting);
            EXPECT_EQ(posting.state(), BackgroundPosting::State::Done);
            // Beside the answers' own time: the allowance for reading, then answers asked at growing
            // intervals for kSettleMostWait at most (the last interval a quarter of it), then at once.
            const Clock::duration waited = took - target.answering;
            EXPECT_LE(waited, messages * kReadingAllowance + kSettleMostWait + kSettleMostWait / 4);
            if (!everyOther) {
                EXPECT_GE(took, kSettleMostWait);
            }
            target.ReadAll();
            EXPECT_THAT(target.lines, ElementsAre(Text(length, u'x')));
        }
    }
}

// The control's paint at a line's end: it comes once nothing posted waits in the target's queue,
// unless the control is not shown (nothing to paint) or the target never paints it.
struct FakeMark : ReadMark {
    explicit FakeMark(ReadingTarget& target) : target(target) {}
    bool Set() override {
        ++sets;
        return shown;
    }
    bool Seen() override {
        target.ReadUntil(target.now);
        return paints && target.waiting.empty();
    }
    ReadingTarget& target;
    bool shown = true;
    bool paints = true;
    int sets = 0;
};

TEST(BackgroundPosting, TheEndOfALine_ShouldBeTakenFromItsPaint_AMomentAfterTheTargetHasReadIt) {
    // A target that reads a message a millisecond: the lines' messages, and the characters its loop
    // makes, are all read before each line counts as ended, so the next line overtakes nothing.
    ReadingTarget target;
    FakeMark mark(target);
    const ScanLayout layout;
    for (const Text& line : {Text(u"abc{BS}d"), Text(100, u'x'), Text(u"next")}) {
        SCOPED_TRACE(std::string(line.begin(), line.begin() + std::min<std::size_t>(line.size(), 10)));
        const std::vector<PostedKey> keys = PlanPostedKeys(LineActionsWithEnter(line), layout);
        std::size_t messages = 1;  // the Enter's character
        for (const PostedKey& key : keys) messages += key.size();
        BackgroundPosting posting(keys, milliseconds(0));
        const Clock::duration answeredBefore = target.answering;
        const Clock::duration took = target.Run(posting, &mark);
        EXPECT_EQ(posting.state(), BackgroundPosting::State::Done);
        EXPECT_TRUE(target.waiting.empty());
        // Read at one a millisecond, then seen within a look or two; no answer asked at the end.
        EXPECT_LE(took, messages * target.readEvery + 2 * kMarkLookEvery + milliseconds(10));
        if (line.find(u'{') == Text::npos) EXPECT_EQ(target.answering, answeredBefore);
    }
    EXPECT_THAT(target.lines, ElementsAre(u"abd", Text(100, u'x'), u"next"));
}

TEST(BackgroundPosting, AControlThatShowsNoPaint_ShouldHaveTheEndOfItsLineToldByTheAnswers) {
    for (const bool shown : {false, true}) {  // hidden or minimised; shown but never painted
        SCOPED_TRACE(shown ? "never painted" : "not shown");
        ReadingTarget target;
        FakeMark mark(target);
        mark.shown = shown;
        mark.paints = false;
        BackgroundPosting posting = Posting(u"hello");
        const Clock::duration took = target.Run(posting, &mark);
        EXPECT_EQ(posting.state(), BackgroundPosting::State::Done);
        EXPECT_GT(target.answering.count(), 0);
        EXPECT_EQ(mark.sets, 1);
        if (shown) {
            EXPECT_GE(took, kMarkMostWait);
        } else {
            EXPECT_LT(took, kMarkMostWait);
        }
        target.ReadAll();
        EXPECT_THAT(target.lines, ElementsAre(u"hello"));
    }
}

TEST(BackgroundPosting, AStopPartWay_ShouldLetGoOfTheKeysHeld_AndPostNoEnter) {
    FakeTarget target;
    const BackgroundPosting::Post post = [&](const PostedMessage& m) { return target.Post(m); };
    BackgroundPosting posting = Posting(u"^(ac)", 30);
    posting.Step(Clock::time_point{}, post, [] { return std::optional(Clock::duration{}); });  // Ctrl and its ^a
    posting.Stop(post);
    EXPECT_EQ(posting.state(), BackgroundPosting::State::Stopped);
    EXPECT_THAT(target.waiting, ElementsAre(M(wm::KeyDown, vk::Control, 0x001D0001), M(wm::Char, 0x01, 0x001E0001),
                                            M(wm::KeyUp, vk::Control, 0xC01D0001)));
}

TEST(BackgroundPosting, ARefusedOrVanishedTarget_ShouldEndThePosting) {
    FakeTarget elevated;
    elevated.elevated = true;
    BackgroundPosting refused = Posting(u"abc");
    EXPECT_EQ(RunPosting(refused, elevated), BackgroundPosting::State::Refused);
    EXPECT_FALSE(refused.AnyPosted());
    EXPECT_EQ(OutcomeOf(refused.state(), refused.AnyPosted()), LineOutcome::Refused);

    FakeTarget closing;
    closing.goneAfter = 2;
    BackgroundPosting cut = Posting(u"abc");
    EXPECT_EQ(RunPosting(cut, closing), BackgroundPosting::State::Stopped);
    EXPECT_EQ(OutcomeOf(cut.state(), cut.AnyPosted()), LineOutcome::Cut);
    closing.ReadAll();
    EXPECT_EQ(closing.edit, u"ab");
    EXPECT_TRUE(closing.lines.empty());
}

// Windows by number: each with its parent (0 for a top-level window), class and control number,
// the children in the order they were added.
TEST(ControlPlace, AControl_ShouldBeFoundAgainByItsPlace_AndNotWhenItIsGone) {
    FakeTree tree = GameWindow(100);
    const std::optional<ControlPlace> place = PlaceOf(tree, 100, 104);
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, (ControlPlace{{u"Panel", 0, 0}, {u"Edit", 1, 0}}));
    EXPECT_EQ(PlaceText(*place), u"Panel[0]/Edit[1]");
    EXPECT_EQ(FindByPlace(tree, 100, *place), WindowId{104});
    EXPECT_EQ(FindByPlace(tree, 100, {}), WindowId{100});

    // The same place in another window with the same title holds that window's control.
    FakeTree other = GameWindow(200);
    EXPECT_EQ(FindByPlace(other, 200, *place), WindowId{204});

    // A control of another class added before it moves nothing.
    tree.Add(105, 101, u"Static", 0, true);
    EXPECT_EQ(FindByPlace(tree, 100, *place), WindowId{104});

    tree.Remove(104);
    EXPECT_EQ(FindByPlace(tree, 100, *place), std::nullopt);
    EXPECT_EQ(PlaceOf(tree, 200, 102), std::nullopt);  // not inside that window
}

TEST(ControlPlace, AControlWithItsOwnNumber_ShouldBeFoundEvenWhenOneOfItsClassComesBeforeIt) {
    FakeTree tree;
    tree.Add(1, 0, u"#32770");
    tree.Add(2, 1, u"Edit", 1001);
    tree.Add(3, 1, u"Edit", 1002);
    const ControlPlace place = *PlaceOf(tree, 1, 3);
    EXPECT_EQ(PlaceText(place), u"Edit[1,1002]");
    tree.Add(4, 1, u"Edit", 1003, true);  // an edit added first: the index now points at another
    EXPECT_EQ(FindByPlace(tree, 1, place), WindowId{3});
    tree.Remove(3);
    EXPECT_EQ(FindByPlace(tree, 1, place), std::nullopt);
}

TEST(ControlPlace, TheTextForm_ShouldReadBackExactly_AndRefuseWhatIsNoPlace) {
    const ControlPlace tricky = {{u"#32770", 0, 0}, {u"Afx:400000:8/x\\y", 3, 0}, {u"RichEdit20W[2]", 12, 65535}};
    EXPECT_EQ(PlaceText(tricky), u"#32770[0]/Afx:400000:8\\/x\\\\y[3]/RichEdit20W[2][12,65535]");
    EXPECT_EQ(PlaceFromText(PlaceText(tricky)), tricky);
    EXPECT_EQ(PlaceFromText(u""), ControlPlace{});
    for (const char16_t* bad : {u"Edit", u"[0]", u"Edit[]", u"Edit[1", u"Edit[1]/", u"/Edit[1]", u"Edit[1,]",
                                u"Edit[a]", u"Edit[1]x", u"Edit[1]\\"}) {
        const std::u16string text(bad);
        EXPECT_EQ(PlaceFromText(text), std::nullopt) << std::string(text.begin(), text.end());
    }
}

// The system's side of 后台发送: the game windows by title, and the posts each control received.
class FakeBackground : public BackgroundInput {
public:
    FakeTree tree;
    FakeTitledWindows windows;
    std::vector<WindowId> elevated;
    std::vector<std::pair<WindowId, Text>> posts;
    LineOutcome outcome = LineOutcome::Sent;

    void AddGame(WindowId top, Text title, bool visible = true) {
        FakeTree game = GameWindow(top);
        tree.nodes.insert(game.nodes.begin(), game.nodes.end());
        tree.children.insert(game.children.begin(), game.children.end());
        windows.Add(top, std::move(title), visible);
    }

    bool AboveProgram(WindowId window) override {
        return std::find(elevated.begin(), elevated.end(), window) != elevated.end();
    }
    LineOutcome PostLine(WindowId control, const Text& keys) override {
        posts.emplace_back(control, keys);
        return outcome;
    }
    bool LinePosting() override { return posting; }
    bool posting = false;
};

const ControlPlace kChatBox = {{u"Panel", 0, 0}, {u"Edit", 1, 0}};

TEST(BackgroundDelivery, ALine_ShouldGoToThePickedControlOfTheWindowWithTheTitle) {
    FakeBackground input;
    input.AddGame(100, u"Other");
    input.AddGame(200, u"游戏", false);  // hidden (in the tray): still a target
    input.AddGame(300, u"游戏");
    BackgroundDelivery delivery(input, input.windows, input.tree, [] { return kChatBox; });

    EXPECT_TRUE(delivery.TargetExists({.title = u"游戏"}));
    EXPECT_EQ(delivery.SendLine({.title = u"游戏"}, u"hi"), LineOutcome::Sent);
    EXPECT_THAT(input.posts, ElementsAre(std::pair<WindowId, Text>{304, u"hi"}));
    // Every visible window with the title and the control, for a round: the hidden one is not.
    EXPECT_THAT(delivery.WindowsTitled({.title = u"游戏"}), ElementsAre(300));
    EXPECT_EQ(delivery.SendLine({.title = u"游戏", .window = WindowId{300}}, u"to one"), LineOutcome::Sent);
    EXPECT_EQ(input.posts.back().first, WindowId{304});
    // While a line is still being posted the next one waits its turn, not mixed into it.
    input.posting = true;
    EXPECT_EQ(delivery.SendLine({.title = u"游戏"}, u"next"), LineOutcome::NotInFront);
    EXPECT_EQ(input.posts.size(), 2u);
}

TEST(BackgroundDelivery, AmongWindowsWithOneTitle_ThePickedOneShouldGetTheLineAndLeadTheRound) {
    FakeBackground input;
    input.AddGame(300, u"游戏");
    input.AddGame(400, u"游戏");
    BackgroundDelivery delivery(input, input.windows, input.tree, [] { return kChatBox; });
    const LineTarget target{.title = u"游戏", .window = std::nullopt, .titleContains = false, .picked = WindowId{400}};

    EXPECT_EQ(delivery.SendLine(target, u"hi"), LineOutcome::Sent);
    EXPECT_THAT(input.posts, ElementsAre(std::pair<WindowId, Text>{404, u"hi"}));
    EXPECT_THAT(delivery.WindowsTitled(target), ElementsAre(400, 300));
    // The picked window without its control any more: the line goes to the other one; with
    // neither, there is no target.
    input.tree.Remove(404);
    EXPECT_TRUE(delivery.TargetExists(target));
    EXPECT_EQ(delivery.SendLine(target, u"second"), LineOutcome::Sent);
    input.tree.Remove(304);
    EXPECT_FALSE(delivery.TargetExists(target));
    EXPECT_EQ(delivery.SendLine(target, u"third"), LineOutcome::NotInFront);
    EXPECT_THAT(input.posts, ElementsAre(std::pair<WindowId, Text>{404, u"hi"}, std::pair<WindowId, Text>{304, u"second"}));
}

TEST(BackgroundDelivery, AGoneControlOrWindow_ShouldCountAsNoTarget_AndAnElevatedOneBeRefused) {
    FakeBackground input;
    input.AddGame(300, u"游戏");
    ControlPlace place = kChatBox;
    BackgroundDelivery delivery(input, input.windows, input.tree, [&] { return place; });

    input.tree.Remove(304);
    EXPECT_FALSE(delivery.TargetExists({.title = u"游戏"}));  // the tick stops with its notice
    EXPECT_EQ(delivery.SendLine({.title = u"游戏"}, u"hi"), LineOutcome::NotInFront);
    EXPECT_TRUE(delivery.WindowsTitled({.title = u"游戏"}).empty());

    place = {};  // picked on its title bar: the window itself
    EXPECT_TRUE(delivery.TargetExists({.title = u"游戏"}));
    input.windows.titles[300] = u"游戏 - 断线";
    EXPECT_EQ(delivery.SendLine({.title = u"游戏", .window = WindowId{300}}, u"hi"), LineOutcome::NotInFront);
    input.windows.titles[300] = u"游戏";
    input.elevated = {300};
    EXPECT_EQ(delivery.SendLine({.title = u"游戏"}, u"hi"), LineOutcome::Refused);
    EXPECT_TRUE(input.posts.empty());
}

TEST(BackgroundDelivery, TheTick_ShouldLookForTheTopLevelTitle_OnlyWhenPostingInTheBackground) {
    ScanWindow picked;
    picked.TargetTitle = u"";  // the text of another program's control
    picked.TopLevelTitle = u"游戏";
    picked.TargetControl = kChatBox;
    EXPECT_EQ(TickTargetFor(picked, Delivery::Background).TargetTitle, Text(u"游戏"));
    for (Delivery d : {Delivery::TypeCharacters, Delivery::SimulateKeys, Delivery::Paste})
        EXPECT_EQ(TickTargetFor(picked, d).TargetTitle, Text(u""));
    ScanWindow older;  // from a 方案 without the top-level title
    older.TargetTitle = u"游戏";
    EXPECT_EQ(TickTargetFor(older, Delivery::Background).TargetTitle, Text(u"游戏"));
}

}  // namespace
}  // namespace ulmora

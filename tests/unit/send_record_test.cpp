#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/send_record.h"

namespace ulmora {
namespace {

using Rows = std::vector<std::vector<Text>>;

class SendRecordTest : public ::testing::Test {
protected:
    SendRecordTest() {
        for (const char16_t* line : {u"第一行", u"second, with a comma", u"三"}) state.AppendLine(line);
        state.ContentLoaded = true;
    }
    RecordContext Context() {
        RecordContext context;
        context.now = {2027, 1, 4, 21, 30, second++};
        context.state = &state;
        context.target = u"群聊";
        context.titleOf = [](WindowId window) -> std::optional<Text> {
            if (window == 7) return Text(u"群聊 (2)");
            return std::nullopt;  // a window gone by now
        };
        context.sessionAway = sessionAway;
        return context;
    }
    void Apply(const TickOutcome& outcome) { record.Apply(outcome, Context()); }
    // Every row as the list shows it: 时间, 目标窗口, 内容, 结果.
    Rows Shown() const {
        Rows rows;
        for (std::size_t i = 0; i < record.Size(); ++i) {
            std::vector<Text> cells;
            for (int c = 0; c < kRecordColumns; ++c) cells.push_back(CellText(record.Row(i), static_cast<RecordColumn>(c)));
            rows.push_back(cells);
        }
        return rows;
    }
    std::vector<Text> Results() const {
        std::vector<Text> results;
        for (const auto& row : Shown()) results.push_back(row[3]);
        return results;
    }

    ShoutState state;
    SendRecord record;
    std::uint8_t second = 15;
    bool sessionAway = false;
};

TickOutcome Sent(int line, std::optional<WindowId> window = std::nullopt) {
    TickOutcome outcome;
    outcome.sent = LineSentOut{line, window};
    return outcome;
}
TickOutcome NotSent(int line, LineOutcome why) {
    TickOutcome outcome;
    outcome.notSent = LineNotSent{line, why, std::nullopt};
    return outcome;
}
TickOutcome Held(int line, std::optional<std::int64_t> forMs, HoldReason why = HoldReason::Waiting) {
    TickOutcome outcome;
    outcome.held = LineHeld{line, why, forMs};
    return outcome;
}
TickOutcome Stopped(StopReason reason, std::uint32_t number = 0) {
    TickOutcome outcome;
    outcome.stopped = RunStopped{reason, number};
    return outcome;
}
// A tick while a round goes on.
TickOutcome StepSoon() {
    TickOutcome outcome;
    outcome.stepSoon = true;
    return outcome;
}

TEST_F(SendRecordTest, EachOutcome_ShouldBeOneRowWithItsTimeTargetContentAndResult) {
    struct Case {
        const char* name;
        TickOutcome outcome;
        bool sessionAway;
        std::vector<Text> row;
    };
    const Case cases[] = {
        {"sent", Sent(1), false, {u"2027-01-04 21:30:15", u"群聊", u"第一行", u"已发送"}},
        {"sent to one window of a round", Sent(2, 7), false,
         {u"2027-01-04 21:30:15", u"群聊 (2)", u"second, with a comma", u"已发送"}},
        {"the round's window is gone", Sent(2, 9), false,
         {u"2027-01-04 21:30:15", u"群聊", u"second, with a comma", u"已发送"}},
        {"not in front", NotSent(3, LineOutcome::NotInFront), false,
         {u"2027-01-04 21:30:15", u"群聊", u"三", u"没有发送：目标窗口没有调到前面"}},
        {"could not start", NotSent(3, LineOutcome::NotStarted), false,
         {u"2027-01-04 21:30:15", u"群聊", u"三", u"没有发送：剪贴板被其他程序占用"}},
        {"broken off", NotSent(3, LineOutcome::Cut), false,
         {u"2027-01-04 21:30:15", u"群聊", u"三", u"没有发送：这一行没有打完"}},
        {"typed, not read in time", NotSent(3, LineOutcome::NotTaken), false,
         {u"2027-01-04 21:30:15", u"群聊", u"三", u"没有计入：目标窗口没有及时收下整行"}},
        {"someone types", Held(1, 2500), false, {u"2027-01-04 21:30:15", u"群聊", u"第一行", u"等待：有人在打字"}},
        {"locked", Held(1, std::nullopt), true, {u"2027-01-04 21:30:15", u"群聊", u"第一行", u"等待：电脑已锁定"}},
        {"locked while someone types", Held(1, 2500), true,
         {u"2027-01-04 21:30:15", u"群聊", u"第一行", u"等待：电脑已锁定"}},
        {"target gone", Stopped(StopReason::TargetGone), false,
         {u"2027-01-04 21:30:15", u"群聊", u"", u"已停止：目标窗口已关闭或标题已改变，自动喊话已停止。"}},
        {"elevated", Stopped(StopReason::TargetElevated), false,
         {u"2027-01-04 21:30:15", u"群聊", u"", u"已停止：目标程序以管理员身份运行，Ulmora 无法向它输入文字。"}},
        {"lines", Stopped(StopReason::Lines, 20), false,
         {u"2027-01-04 21:30:15", u"群聊", u"", u"已停止：已发送 20 行，自动喊话已停止。"}},
        {"minutes", Stopped(StopReason::Minutes, 5), false,
         {u"2027-01-04 21:30:15", u"群聊", u"", u"已停止：已运行 5 分钟，自动喊话已停止。"}},
        {"no paste taken", Stopped(StopReason::TargetTakesNoPaste), false,
         {u"2027-01-04 21:30:15", u"群聊", u"", u"已停止：目标窗口没有接受粘贴，请在系统菜单里换一种发送方式。"}},
        {"stop time", Stopped(StopReason::StopTime), false,
         {u"2027-01-04 21:30:15", u"群聊", u"", u"已停止：已到定时停止的时间，自动喊话已停止。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record = SendRecord();
        second = 15;
        sessionAway = c.sessionAway;
        record.RunStarted();
        Apply(c.outcome);
        EXPECT_EQ(Shown(), Rows{c.row});
    }
}

TEST_F(SendRecordTest, OutcomesThatAreNoRow_ShouldAddNone) {
    record.RunStarted();
    Apply(StepSoon());
    Apply(Held(1, std::nullopt));              // the window coming forward, another Ulmora's turn
    Apply(Held(1, std::nullopt, HoldReason::BeingTyped));
    EXPECT_EQ(record.Size(), 0u);
    EXPECT_EQ(record.Added(), 0u);
}

TEST_F(SendRecordTest, AWait_ShouldBeARowOnceWhenItBegins) {
    record.RunStarted();
    Apply(Held(2, 3000));
    Apply(Held(2, 1200));  // looked at again: still the same wait
    Apply(StepSoon());
    Apply(Held(2, 400));
    sessionAway = true;  // locked while it waits: a wait of another kind begins
    Apply(Held(2, std::nullopt));
    Apply(Held(2, std::nullopt));
    sessionAway = false;
    Apply(Sent(2));
    Apply(Held(3, 3000));  // the next line's wait is a wait of its own
    EXPECT_EQ(Results(), (std::vector<Text>{u"等待：有人在打字", u"等待：电脑已锁定", u"已发送", u"等待：有人在打字"}));
}

TEST_F(SendRecordTest, ALineTypedInPieces_ShouldBeNamedAsItWasWhenItStarted) {
    record.RunStarted();
    Apply(Held(2, std::nullopt, HoldReason::BeingTyped));
    state = ShoutState();  // the list is cleared while the line is typed
    Apply(Sent(2));
    Apply(Held(1, std::nullopt, HoldReason::BeingTyped));
    EXPECT_EQ(Shown(), (Rows{{u"2027-01-04 21:30:16", u"群聊", u"second, with a comma", u"已发送"}}));
}

TEST_F(SendRecordTest, Stops_ShouldBeOneRowEach_AManualOneOnlyWhenNoStopOfItsOwnEndedTheRun) {
    const LocalTime at{2027, 1, 4, 22, 0, 1};
    record.Stopped(at, u"群聊", kManualStop);  // no run: the box unticked with nothing sending
    Apply(Stopped(StopReason::TargetGone));  // nor a stop of no run
    EXPECT_EQ(record.Size(), 0u);

    record.RunStarted();
    Apply(Sent(1));
    Apply(Stopped(StopReason::Lines, 1));
    record.Stopped(at, u"群聊", kManualStop);  // the stop unticks the box: no second row
    record.RunStarted();
    Apply(Sent(2));
    record.Stopped(at, u"群聊", kManualStop);
    record.Stopped(at, u"群聊", kManualStop);
    record.RunStarted();
    record.Stopped(at, u"群聊", u"另一种停止。");  // a stop of the window's own, told before the box unticks
    record.Stopped(at, u"群聊", kManualStop);
    EXPECT_EQ(Results(), (std::vector<Text>{u"已发送", u"已停止：已发送 1 行，自动喊话已停止。", u"已发送", u"已停止：手动停止",
                                            u"已停止：另一种停止。"}));
    EXPECT_EQ(Shown().back()[0], u"2027-01-04 22:00:01");
}

TEST_F(SendRecordTest, AStopWhileALineIsTyped_ShouldSayTheLineWasNotFinished) {
    record.RunStarted();
    Apply(Held(3, std::nullopt, HoldReason::BeingTyped));
    record.Stopped({2027, 1, 4, 22, 0, 1}, u"群聊", kManualStop);
    EXPECT_EQ(Shown(), (Rows{{u"2027-01-04 22:00:01", u"群聊", u"三", u"没有发送：这一行没有打完"},
                             {u"2027-01-04 22:00:01", u"群聊", u"", u"已停止：手动停止"}}));
}

TEST_F(SendRecordTest, EachMessageOfALineInSeveral_ShouldBeARowSayingWhichOfHowMany) {
    record.RunStarted();
    const auto message = [](std::size_t number) {
        TickOutcome outcome;
        outcome.message = MessageSentOut{1, std::nullopt, {number, 3}, u"part of the line"};
        if (number == 3) outcome.sent = LineSentOut{1, std::nullopt};  // the last message ends the line
        return outcome;
    };
    Apply(message(1));
    TickOutcome broken = NotSent(1, LineOutcome::Cut);
    broken.notSent->part = {2, 3};
    Apply(broken);
    Apply(message(2));
    Apply(message(3));
    std::vector<Text> contents;
    for (const auto& row : Shown()) contents.push_back(row[2] + u" " + row[3]);
    EXPECT_EQ(contents, (std::vector<Text>{u"第一行（第 1/3 条） 已发送", u"第一行（第 2/3 条） 没有发送：这一行没有打完",
                                           u"第一行（第 2/3 条） 已发送", u"第一行（第 3/3 条） 已发送"}));
}

TEST_F(SendRecordTest, TheLastTenThousandRows_ShouldBeKept_AndEachChangeTold) {
    int changes = 0;
    record.OnChange([&] { ++changes; });
    record.RunStarted();
    for (std::size_t i = 0; i < kRecordRows + 5; ++i) {
        state.ShoutLines[1] = NumberText(i);
        Apply(Sent(1));
    }
    EXPECT_EQ(record.Size(), kRecordRows);
    EXPECT_EQ(record.Added(), kRecordRows + 5);
    EXPECT_EQ(record.Row(0).content, u"5");
    EXPECT_EQ(record.Row(kRecordRows - 1).content, NumberText(kRecordRows + 4));
    EXPECT_EQ(changes, static_cast<int>(kRecordRows + 5));
    Apply(StepSoon());
    EXPECT_EQ(changes, static_cast<int>(kRecordRows + 5));  // nothing added, nothing told
    record.Clear();
    EXPECT_EQ(record.Size(), 0u);
    EXPECT_EQ(changes, static_cast<int>(kRecordRows + 6));
}

TEST(RecordWindowTitle, ShouldNameTheSchemeWithoutItsEnding_OrUlmora) {
    EXPECT_EQ(RecordWindowTitle(std::nullopt), u"发送记录 - Ulmora");
    EXPECT_EQ(RecordWindowTitle(Text(u"C:\\方案\\晚上.ulmora")), u"发送记录 - 晚上");
    EXPECT_EQ(RecordWindowTitle(Text(u"D:/a/Night.ULMORA")), u"发送记录 - Night");
    EXPECT_EQ(RecordWindowTitle(Text(u"D:/a/plain.txt")), u"发送记录 - plain.txt");
    EXPECT_EQ(RecordWindowTitle(Text(u"D:/a/.ulmora")), u"发送记录 - .ulmora");
}

TEST(TimeText, ShouldPadEveryFieldButTheYear) {
    EXPECT_EQ(TimeText({2027, 1, 4, 21, 30, 15}), u"2027-01-04 21:30:15");
    EXPECT_EQ(TimeText({2031, 12, 31, 0, 0, 9}), u"2031-12-31 00:00:09");
}

TEST_F(SendRecordTest, Csv_ShouldBeUtf8WithAMark_TheHeader_AndFieldsQuotedWhereTheyMustBe) {
    state.ShoutLines[1] = u"say \"hi\", all";
    state.ShoutLines[2] = u"two\r\nlines\nand\rmore";
    state.ShoutLines[3] = u"emoji 😀 end";
    record.RunStarted();
    Apply(Sent(1));
    Apply(NotSent(2, LineOutcome::NotInFront));
    RecordContext context = Context();
    context.target = u"a,b";
    record.Apply(Sent(3), context);
    const std::string expected =
        "\xEF\xBB\xBF"
        "\xE6\x97\xB6\xE9\x97\xB4,\xE7\x9B\xAE\xE6\xA0\x87\xE7\xAA\x97\xE5\x8F\xA3,\xE5\x86\x85\xE5\xAE\xB9,"
        "\xE7\xBB\x93\xE6\x9E\x9C\r\n"  // 时间,目标窗口,内容,结果
        "2027-01-04 21:30:15,\xE7\xBE\xA4\xE8\x81\x8A,\"say \"\"hi\"\", all\",\xE5\xB7\xB2\xE5\x8F\x91\xE9\x80\x81\r\n"
        "2027-01-04 21:30:16,\xE7\xBE\xA4\xE8\x81\x8A,\"two\r\nlines\nand\rmore\","
        "\xE6\xB2\xA1\xE6\x9C\x89\xE5\x8F\x91\xE9\x80\x81\xEF\xBC\x9A\xE7\x9B\xAE\xE6\xA0\x87\xE7\xAA\x97\xE5\x8F\xA3"
        "\xE6\xB2\xA1\xE6\x9C\x89\xE8\xB0\x83\xE5\x88\xB0\xE5\x89\x8D\xE9\x9D\xA2\r\n"
        "2027-01-04 21:30:17,\"a,b\",emoji \xF0\x9F\x98\x80 end,\xE5\xB7\xB2\xE5\x8F\x91\xE9\x80\x81\r\n";
    EXPECT_EQ(RecordCsv(record), expected);
}

TEST(SendRecordCsv, AnEmptyRecord_ShouldBeTheHeaderAlone) {
    EXPECT_EQ(RecordCsv(SendRecord()), "\xEF\xBB\xBF\xE6\x97\xB6\xE9\x97\xB4,\xE7\x9B\xAE\xE6\xA0\x87\xE7\xAA\x97"
                                       "\xE5\x8F\xA3,\xE5\x86\x85\xE5\xAE\xB9,\xE7\xBB\x93\xE6\x9E\x9C\r\n");
}

}  // namespace
}  // namespace ulmora

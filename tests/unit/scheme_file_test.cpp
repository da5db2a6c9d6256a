// 方案 files: what is written comes back exactly, every line end and mark a text editor may leave
// reads the same, unknown and missing keys and bad values fall back to the first start, a file
// that is no 方案 is refused, and the list keeps to the 32,767 lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scheme_file.h"
#include "engine/shout_state.h"
#include "tests/unit/content_fakes.h"
#include "tests/utf_bytes.h"

namespace ulmora {
namespace {

using namespace std::string_literals;

const AnsiDecoder kGbk = [](std::string_view bytes) { return testing::FromGbk(bytes); };

SchemeRead Read(const std::string& bytes) { return ReadScheme(bytes, kGbk); }

// Every key at a value other than its first start's, and items that look like the file's own lines.
Scheme Tricky() {
    Scheme s;
    s.lines = {u"第一行",   u"",         u"  leading and trailing  ", u"[Lines]", u"[Ulmora]", u"Target=x",
               u"a=b=c",    u"=",        u"a\nb",                     u"\n",      u"\t",       Text(u"nul\0in", 6),
               u"表情 😀", u"{ENTER}~", u"\uFEFFstarts with a mark"};
    s.target = u" 标题 = 有等号和空格 ";
    s.targetTopLevel = u"游戏 / 窗口 [1]";
    s.targetControl = {{u"#32770", 0, 0}, {u"A/B\\C[1]", 2, 1001}};
    s.interval = u" 2.5 ";
    s.mode = ShoutMode::Random;
    s.settings.delivery = Delivery::Paste;
    s.settings.run = {1'000'000, 10'080, 1'000, 60, true, true, false};
    s.settings.run.format = {u" {ENTER}/y = ", 5'000, u"", 10'000};
    s.schedule = {21 * 3600 + 30 * 60 + 15, 0, true};
    s.next = 4;
    return s;
}

TEST(SchemeFile, WhatIsWritten_ShouldReadBackExactly) {
    Scheme noTarget;
    noTarget.lines = {u"only line"};
    Scheme emptyTarget;  // a pick of a window without text
    emptyTarget.target = u"";
    Scheme lastLineNext = Tricky();
    lastLineNext.next = static_cast<int>(lastLineNext.lines.size());
    Scheme single;
    single.mode = ShoutMode::Single;
    single.settings.delivery = Delivery::SimulateKeys;
    single.lines = {u"", u""};
    Scheme background;  // a pick on a top-level window: its title is the target, no place
    background.settings.delivery = Delivery::Background;
    background.target = u"游戏";
    Scheme outsideCodePage;  // titles no ANSI code page holds, kept exactly
    outsideCodePage.target = u"🎮开黑群 - 微信";
    outsideCodePage.targetTopLevel = u"카카오톡 🎮";
    outsideCodePage.targetControl = {{u"Edit", 0, 0}};
    for (const Scheme& scheme :
         {Tricky(), Scheme{}, noTarget, emptyTarget, lastLineNext, single, background, outsideCodePage}) {
        const SchemeBytes written = WriteScheme(scheme);
        ASSERT_TRUE(written.problem.empty()) << std::string(written.problem.begin(), written.problem.end());
        const SchemeRead read = Read(written.bytes);
        EXPECT_TRUE(read.isScheme);
        EXPECT_EQ(read.leftOut, 0u);
        EXPECT_EQ(read.scheme, scheme);
    }
}

// A pick on a window's title bar names the same title twice; the file says it once, as a 方案 saved
// before the pick knew the top-level window did, and reads back as the same target.
TEST(SchemeFile, ATopLevelTitleLikeTheTarget_ShouldBeWrittenOnceAndReadAsNone) {
    Scheme picked;
    picked.target = u"游戏";
    picked.targetTopLevel = u"游戏";
    const SchemeBytes written = WriteScheme(picked);
    const std::string bytes(written.bytes.begin(), written.bytes.end());
    EXPECT_EQ(bytes.find("TargetTopLevel"), std::string::npos) << bytes;
    const SchemeRead read = Read(written.bytes);
    EXPECT_EQ(read.scheme.target, picked.target);
    EXPECT_FALSE(read.scheme.targetTopLevel.has_value());
}

TEST(SchemeFile, TheWriter_ShouldWriteTheDocumentedFormat) {
    Scheme s;
    s.lines = {u"第一行", u""};
    s.target = u"目标窗口的标题";
    s.targetTopLevel = u"游戏";
    s.targetControl = {{u"#32770", 0, 0}, {u"Edit", 1, 1001}};
    s.interval = u"2.5";
    s.settings.run.KeyDelay = 30;
    s.schedule.StartAt = 21 * 3600 + 30 * 60;
    s.next = 2;
    EXPECT_EQ(WriteScheme(s).bytes,
              "\xEF\xBB\xBF[Ulmora]\r\n"
              "Target=目标窗口的标题\r\n"
              "TargetTopLevel=游戏\r\n"
              "TargetControl=#32770[0]/Edit[1,1001]\r\n"
              "Interval=2.5\r\n"
              "Mode=Sequential\r\n"
              "Delivery=TypeCharacters\r\n"
              "StopAfterLines=0\r\n"
              "StopAfterMinutes=0\r\n"
              "KeyDelay=30\r\n"
              "KeyHold=0\r\n"
              "WaitWhileTyping=3\r\n"
              "AllWindows=0\r\n"
              "NoRepeat=0\r\n"
              "ReturnFocus=1\r\n"
              "TitleContains=0\r\n"
              "Before=\r\n"
              "BeforePause=0\r\n"
              "After={ENTER}\r\n"
              "MaxLength=0\r\n"
              "StartAt=21:30:00\r\n"
              "StopAt=\r\n"
              "Daily=0\r\n"
              "Next=2\r\n"
              "[Lines]\r\n"
              "第一行\r\n"
              "\r\n");
    // Nothing picked: no Target key at all, which reads back as nothing picked.
    EXPECT_EQ(WriteScheme(Scheme{}).bytes.find("Target="), std::string::npos);
}

TEST(SchemeFile, AnyMarkAndLineEnd_ShouldReadTheSame) {
    const std::vector<std::string> lines = {"[Ulmora]", "Target=游戏 窗口", "Interval=3", "Mode=Single",
                                            "Next=2",   "[Lines]",          "甲",         "",
                                            "  乙 "};
    Scheme expected;
    expected.target = u"游戏 窗口";
    expected.interval = u"3";
    expected.mode = ShoutMode::Single;
    expected.next = 2;
    expected.lines = {u"甲", u"", u"  乙 "};
    for (const std::string& mark : {""s, "\xEF\xBB\xBF"s}) {
        for (const std::string& end : {"\r\n"s, "\n"s, "\r"s}) {
            std::string file = mark;
            for (const std::string& line : lines) file += line + end;
            SCOPED_TRACE("mark " + std::to_string(mark.size()) + ", end " + std::to_string(end.size()) +
                         (end == "\n" ? " LF" : ""));
            const SchemeRead read = Read(file);
            ASSERT_TRUE(read.isScheme);
            EXPECT_EQ(read.scheme, expected);
            // The last item needs no line end.
            EXPECT_EQ(Read(file.substr(0, file.size() - end.size())).scheme, expected);
        }
    }
}

TEST(SchemeFile, OtherEncodingsAContentFileMayHave_ShouldReadToo) {
    const Text text = u"[Ulmora]\r\nTarget=中文标题\r\n[Lines]\r\n你好\r\n";
    Scheme expected;
    expected.target = u"中文标题";
    expected.lines = {u"你好"};
    EXPECT_EQ(Read(testing::ToGbk(text)).scheme, expected);  // Notepad's ANSI
    EXPECT_EQ(Read("\xFF\xFE" + testing::Utf16Bytes(text, false)).scheme, expected);
    EXPECT_EQ(Read("\xFE\xFF" + testing::Utf16Bytes(text, true)).scheme, expected);
}

TEST(SchemeFile, UnknownAndMissingKeys_ShouldLeaveTheFirstStartValues) {
    const SchemeRead bare = Read("[Ulmora]\r\n");
    ASSERT_TRUE(bare.isScheme);
    EXPECT_EQ(bare.scheme, Scheme{});
    // A 方案 from before the format: nothing before a message, Enter after it, no limit.
    EXPECT_EQ(bare.scheme.settings.run.format, (SendFormat{u"", 0, u"{ENTER}", 0}));

    const SchemeRead read = Read(
        "[Ulmora]\r\n"
        "Colour=blue\r\n"           // a key of a newer version
        "no equals sign here\r\n"
        "\r\n"
        "  interval\t= 7\r\n"       // blanks around a key and its case do not matter; the value is kept
        "KEYDELAY=40\r\n"
        "KeyDelay=50\r\n"           // the later one counts
        "名字=值\r\n"
        "=nothing\r\n"
        "[Lines]\r\n"
        "x\r\n");
    ASSERT_TRUE(read.isScheme);
    Scheme expected;
    expected.interval = u" 7";
    expected.settings.run.KeyDelay = 50;
    expected.lines = {u"x"};
    EXPECT_EQ(read.scheme, expected);
    // No [Lines] at all: an empty list.
    EXPECT_TRUE(Read("[Ulmora]\r\nTarget=t\r\nx\r\n").scheme.lines.empty());
}

TEST(SchemeFile, BadValues_ShouldTakeTheFirstStartValue) {
    struct Case {
        std::string line;
        Scheme expected;
    };
    auto with = [](auto change) {
        Scheme s;
        s.lines = {u"1", u"2", u"3"};
        change(s);
        return s;
    };
    const Scheme plain = with([](Scheme&) {});
    const Case cases[] = {
        {"Mode=random", plain},
        {"Mode=Random ", plain},
        {"Mode=", plain},
        {"Delivery=Fast", plain},
        {"StopAfterLines=1000001", plain},
        {"StopAfterLines=1000000", with([](Scheme& s) { s.settings.run.StopAfterLines = 1'000'000; })},
        {"StopAfterMinutes=10081", plain},
        {"KeyDelay=-1", plain},
        {"KeyDelay= 5", plain},
        {"KeyDelay=99999999999999999999", plain},
        {"AllWindows=2", plain},
        {"NoRepeat=yes", plain},
        {"Next=0", plain},
        {"Next=4", plain},
        {"Next=3", with([](Scheme& s) { s.next = 3; })},
        {"Next=x", plain},
        {"BeforePause=5001", plain},
        {"MaxLength=10001", plain},
        {"MaxLength=", plain},
        {"Before=/y ", with([](Scheme& s) { s.settings.run.format.Before = u"/y "; })},
        {"After=", with([](Scheme& s) { s.settings.run.format.After = u""; })},  // nothing after, not Enter
        {"after=^{ENTER}\r\nbeforepause=200",
         with([](Scheme& s) { s.settings.run.format = {u"", 200, u"^{ENTER}", 0}; })},
        {"StartAt=21:30", with([](Scheme& s) { s.schedule.StartAt = 21 * 3600 + 30 * 60; })},
        {"StopAt=0:00:05\r\nDaily=1", with([](Scheme& s) { s.schedule = {std::nullopt, 5, true}; })},
        {"StartAt=24:00", plain},
        {"StartAt=21:30 ", plain},
        {"StopAt=noon", plain},
        {"Daily=2", plain},
        {"Interval=abc", with([](Scheme& s) { s.interval = u"abc"; })},  // as typed; ticking says what is wrong
        {"Interval=", with([](Scheme& s) { s.interval = u""; })},
        {"Target=", with([](Scheme& s) { s.target = u""; })},
        {"TargetControl=Edit", plain},
        {"TargetControl=Edit[1]/", plain},
        {"TargetControl=[0]", plain},
        {"TargetControl=Edit[-1]", plain},
        {"TargetControl=Edit[1,x]", plain},
        {"TargetControl=Edit[4294967296]", plain},
        {"TargetTopLevel=游戏\r\nTargetControl=Edit[0", plain},  // no place: no title either
        {"TargetTopLevel=游戏\r\nTargetControl=", with([](Scheme& s) { s.targetTopLevel = u"游戏"; })},
        {"TargetControl=Edit[1]\r\nTargetTopLevel=游戏",
         with([](Scheme& s) { s.targetTopLevel = u"游戏"; s.targetControl = {{u"Edit", 1, 0}}; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const SchemeRead read = Read("[Ulmora]\r\n" + c.line + "\r\n[Lines]\r\n1\r\n2\r\n3\r\n");
        ASSERT_TRUE(read.isScheme);
        EXPECT_EQ(read.scheme, c.expected);
    }
}

TEST(SchemeFile, AFileThatIsNoScheme_ShouldBeRefused) {
    for (const std::string& bytes : {""s, "\xEF\xBB\xBF"s, "第一行\r\n第二行\r\n"s, "[ulmora]\r\n"s, " [Ulmora]\r\n"s,
                                    "[Ulmora] \r\n"s, "\r\n[Ulmora]\r\n"s, "[Lines]\r\n[Ulmora]\r\n"s,
                                    "[Ulmora]\n[Lines]\r\nx\r\n"s /* the first line runs to the first CR */}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(Read(bytes).isScheme);
    }
}

TEST(SchemeFile, TheList_ShouldKeepToTheLineLimit) {
    std::string file = "[Ulmora]\r\nNext=32767\r\n[Lines]\r\n";
    for (int i = 0; i < kMaxLines + 5; ++i) file += "L\r\n";
    const SchemeRead read = Read(file);
    EXPECT_EQ(read.scheme.lines.size(), static_cast<std::size_t>(kMaxLines));
    EXPECT_EQ(read.leftOut, 5u);
    EXPECT_EQ(read.scheme.next, kMaxLines);

    // The same with LF alone, and exactly at the limit.
    std::string lf = "[Ulmora]\n[Lines]\n";
    for (int i = 0; i < kMaxLines; ++i) lf += "L\n";
    const SchemeRead atLimit = Read(lf);
    EXPECT_EQ(atLimit.scheme.lines.size(), static_cast<std::size_t>(kMaxLines));
    EXPECT_EQ(atLimit.leftOut, 0u);
    EXPECT_EQ(Read(lf + "L\nL").leftOut, 2u);
}

TEST(SchemeFile, ValuesAFileCannotHold_ShouldBeRefusedWithTheReason) {
    Scheme title;
    title.target = u"两行\n标题";
    EXPECT_EQ(WriteScheme(title).problem, u"目标窗口的标题里有换行符");
    Scheme interval;
    interval.interval = u"5\r";
    EXPECT_EQ(WriteScheme(interval).problem, u"“间隔”框里的文字有换行符");
    Scheme line;
    line.lines = {u"a", u"b\rc"};
    EXPECT_EQ(WriteScheme(line).problem, u"第 2 行里有回车符");
    EXPECT_TRUE(WriteScheme(line).bytes.empty());
}

TEST(SchemeFile, ASurrogateWithoutItsPartner_ShouldBeWrittenAsTheReplacementCharacter) {
    Scheme s;
    s.lines = {Text(u"a") + char16_t(0xD800) + u"b", Text(1, char16_t(0xDC00))};
    const SchemeRead read = Read(WriteScheme(s).bytes);
    EXPECT_EQ(read.scheme.lines, (std::vector<Text>{u"a\uFFFDb", u"\uFFFD"}));
}

TEST(SchemeFile, IsSchemePath_ShouldGoByTheExtensionInAnyCase) {
    EXPECT_TRUE(IsSchemePath(u"D:\\喊话 方案\\喊话.ulmora"));
    EXPECT_TRUE(IsSchemePath(u"X.ULMORA"));
    EXPECT_TRUE(IsSchemePath(u".ulmora"));
    EXPECT_FALSE(IsSchemePath(u"内容.txt"));
    EXPECT_FALSE(IsSchemePath(u"a.ulmora.txt"));
    EXPECT_FALSE(IsSchemePath(u"ulmora"));
    EXPECT_FALSE(IsSchemePath(u""));
}

}  // namespace
}  // namespace ulmora

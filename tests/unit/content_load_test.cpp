// LoadTxt_Click: the lines of the chosen file land in the shout state and in List1, a further load
// appends, and a load that fails or hits the line limit loses nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/line_reader.h"
#include "content/load_txt.h"
#include "tests/unit/content_fakes.h"

namespace ulmora {
namespace {

using testing::ClickLoadTxt;
using testing::FakeLoadPlatform;
using namespace std::string_literals;
using Lines = std::vector<Text>;

// The lines the state holds, 1..LineCount.
Lines StateLines(const ShoutState& state) {
    Lines lines;
    // Lines are numbered from 1, so the loop runs up to and including LineCount.
    for (int i = 1; i <= state.LineCount; ++i) lines.push_back(state.Line(i));
    return lines;
}

// One load of a file with these bytes into a fresh state.
Lines LoadBytes(const std::string& bytes, FakeLoadPlatform& platform, ShoutState& state) {
    platform.WillPick(u"C:\\内容.txt");
    platform.AddFile(u"C:\\内容.txt", bytes);
    ClickLoadTxt(state, platform);
    return StateLines(state);
}

TEST(LoadTxt, SplitsAndDecodesTheFileIntoLines) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    // A CR ends a line, together with an LF right after it; an LF elsewhere is an ordinary
    // character. So in a, CR, LF, LF, b the first LF belongs to the line end and the second starts
    // the next line. A line end at the close of the file adds no empty line, but CR, CR, LF after
    // a gives an empty second line.
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF after every line", "a\r\nb\r\n", {u"a", u"b"}},
        {"empty line kept", "a\r\n\r\nb", {u"a", u"", u"b"}},
        {"lone CR ends a line", "a\rb", {u"a", u"b"}},
        {"lone LF is a character", "a\nb", {u"a\nb"}},
        {"LF lines read as one line", "x\ny\nz\n", {u"x\ny\nz\n"}},
        {"LF after CR LF starts the next line", "a\r\n\nb", {u"a", u"\nb"}},
        {"LF before CR LF ends its line", "a\n\r\nb", {u"a\n", u"b"}},
        {"last line without a line end", "one\r\ntwo\r\nlast", {u"one", u"two", u"last"}},
        {"only a line end", "\r\n", {u""}},
        {"two lone CRs", "\r\r", {u"", u""}},
        {"CR then CR LF", "a\r\r\n", {u"a", u""}},
        {"spaces and tabs kept", " \ta b\t \r\n\t\r\n ", {u" \ta b\t ", u"\t", u" "}},
        {"NUL byte kept", "a\0b\r\n"s, {Text(u"a\0b", 3)}},
        {"GBK text", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\r\n\xD6\xD0\xCE\xC4 abc",
         {u"你好，世界", u"中文 abc"}},
        {"GBK trail bytes in the ASCII range", "\x81\x40\x81\x5C\x81\x7C\r\n", {u"丂乗亅"}},
        {"line of 100000 characters", std::string(100000, 'x') + "\r\ny", {Text(100000, u'x'), u"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoadPlatform platform;
        ShoutState state;
        EXPECT_EQ(LoadBytes(c.bytes, platform, state), c.lines);
        EXPECT_EQ(platform.list1, c.lines);
        // The list gets all lines in one batch, and an empty file still makes that one call with
        // no items.
        EXPECT_EQ(platform.listBatches, 1);
        EXPECT_TRUE(state.ContentLoaded);
        // Slot 0 is an empty filler that keeps the numbering from 1, so two lines take three
        // slots. It appears only with the first line: after an empty file the vector is still
        // empty.
        EXPECT_EQ(state.ShoutLines.size(), c.lines.empty() ? 0u : c.lines.size() + 1);
        if (!c.lines.empty()) {
            EXPECT_EQ(state.ShoutLines[0], u"");
        }
        EXPECT_TRUE(platform.messages.empty());
    }
}

TEST(LoadTxt, AsksForATextFileWithTheOpenDialog) {
    FakeLoadPlatform platform;
    ShoutState state;
    LoadBytes("a", platform, state);

    ASSERT_EQ(platform.dialogCalls.size(), 1u);
    const testing::DialogCall& call = platform.dialogCalls[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.title, u"文本文件");
    EXPECT_EQ(call.filter, u"*.txt\0*.txt\0\0"s);
    EXPECT_EQ(call.nameBuffer, Text(261, u'\0'));
    EXPECT_EQ(call.initialDir, u"");
    EXPECT_EQ(call.defaultExt, u"");
    EXPECT_EQ(platform.reads, Lines{u"C:\\内容.txt"});
}

TEST(LoadTxt, ReadsAChosenPathOutsideTheCodePageExactly) {
    FakeLoadPlatform platform;
    ShoutState state;
    const Text path = u"D:\\🎮 开黑群\\한국어.txt";
    platform.WillPick(path);
    platform.AddFile(path, "hello\r\nworld");
    ClickLoadTxt(state, platform);

    EXPECT_EQ(platform.reads, Lines{path});
    EXPECT_EQ(StateLines(state), (Lines{u"hello", u"world"}));
    EXPECT_TRUE(platform.messages.empty());
}

TEST(LoadTxt, AppendsAFurtherFileAfterTheLinesAlreadyHeld) {
    FakeLoadPlatform platform;
    ShoutState state;
    state.SendPosition = 2;
    platform.AddFile(u"C:\\three.txt", "1\r\n2\r\n3\r\n");
    platform.AddFile(u"C:\\two.txt", "4\r\n5");

    platform.WillPick(u"C:\\three.txt");
    ClickLoadTxt(state, platform);
    platform.WillPick(u"C:\\two.txt");
    ClickLoadTxt(state, platform);
    platform.WillPick(u"C:\\two.txt");
    ClickLoadTxt(state, platform);

    const Lines expected{u"1", u"2", u"3", u"4", u"5", u"4", u"5"};
    EXPECT_EQ(state.LineCount, 7);
    EXPECT_EQ(StateLines(state), expected);
    EXPECT_EQ(platform.list1, expected);
    EXPECT_EQ(platform.listBatches, 3);
    EXPECT_EQ(state.SendPosition, 2);
    EXPECT_TRUE(state.ContentLoaded);
}

TEST(LoadTxt, EmptyFileMarksTheContentLoadedAndKeepsTheLines) {
    FakeLoadPlatform platform;
    ShoutState state;
    platform.AddFile(u"C:\\a.txt", "a\r\nb");
    platform.AddFile(u"C:\\empty.txt", "");
    platform.WillPick(u"C:\\a.txt");
    ClickLoadTxt(state, platform);
    state.ContentLoaded = false;  // as after the window's load reset

    platform.WillPick(u"C:\\empty.txt");
    ClickLoadTxt(state, platform);

    EXPECT_TRUE(state.ContentLoaded);
    EXPECT_EQ(StateLines(state), (Lines{u"a", u"b"}));
    EXPECT_EQ(platform.list1, (Lines{u"a", u"b"}));
}

TEST(LoadTxt, CancelChangesNothingAndSaysNothing) {
    FakeLoadPlatform platform;
    ShoutState state;
    platform.WillCancel();
    ClickLoadTxt(state, platform);

    EXPECT_EQ(state.LineCount, 0);
    EXPECT_TRUE(state.ShoutLines.empty());
    EXPECT_FALSE(state.ContentLoaded);
    EXPECT_TRUE(platform.reads.empty());
    EXPECT_TRUE(platform.list1.empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.events.empty());
}

TEST(LoadTxt, AFileThatCannotBeReadChangesNothingAndNamesTheFileAndReason) {
    struct Case {
        ReadFailure failure;
        std::uint32_t code;
        Text reason;
    };
    const Case cases[] = {
        {ReadFailure::NotFound, 2, u"文件不存在"},
        {ReadFailure::IsFolder, 5, u"这是一个文件夹"},
        {ReadFailure::AccessDenied, 5, u"没有访问权限"},
        {ReadFailure::InUse, 32, u"文件正被其他程序占用"},
        {ReadFailure::TooLarge, 8, u"文件太大，内存不足"},
        {ReadFailure::ReadError, 23, u"读取出错（错误代码 23）"},
        {ReadFailure::ReadError, 0, u"读取出错"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        FakeLoadPlatform platform;
        ShoutState state;
        platform.AddFile(u"C:\\old.txt", "old");
        platform.WillPick(u"C:\\old.txt");
        ClickLoadTxt(state, platform);
        state.ContentLoaded = false;

        platform.files[u"D:\\坏文件.txt"] = {c.failure, c.code, "never read"};
        platform.WillPick(u"D:\\坏文件.txt");
        ClickLoadTxt(state, platform);

        EXPECT_EQ(StateLines(state), Lines{u"old"});
        EXPECT_EQ(state.ShoutLines.size(), 2u);
        EXPECT_EQ(platform.list1, Lines{u"old"});
        EXPECT_FALSE(state.ContentLoaded);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, u"无法读取文件“D:\\坏文件.txt”：" + c.reason);
        EXPECT_EQ(platform.messages[0].style, kMbIconExclamation);
        EXPECT_EQ(platform.messages[0].title, u"Ulmora");
    }
}

TEST(LoadTxt, RunningOutOfMemoryPartWayChangesNothing) {
    FakeLoadPlatform platform;
    ShoutState state;
    platform.failDecodeAt = 2;  // the second line
    LoadBytes("a\r\nb\r\nc\r\nd", platform, state);

    EXPECT_EQ(state.LineCount, 0);
    EXPECT_TRUE(state.ShoutLines.empty());
    EXPECT_TRUE(platform.list1.empty());
    EXPECT_FALSE(state.ContentLoaded);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"无法读取文件“C:\\内容.txt”：文件太大，内存不足");
    EXPECT_EQ(platform.waitDepth, 0);
}

TEST(LoadTxt, LoadsTheLinesThatFitUnder32767AndSaysHowManyWereLeftOut) {
    FakeLoadPlatform platform;
    ShoutState state;
    for (int i = 0; i < kMaxLines - 2; ++i) state.AppendLine(u"x");
    platform.list1.assign(static_cast<std::size_t>(kMaxLines - 2), u"x");
    platform.AddFile(u"C:\\five.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n");

    platform.WillPick(u"C:\\five.txt");
    ClickLoadTxt(state, platform);

    EXPECT_EQ(state.LineCount, kMaxLines);
    EXPECT_EQ(state.Line(kMaxLines - 1), u"1");
    EXPECT_EQ(state.Line(kMaxLines), u"2");
    EXPECT_EQ(platform.list1.size(), static_cast<std::size_t>(kMaxLines));
    EXPECT_EQ(platform.list1.back(), u"2");
    EXPECT_TRUE(state.ContentLoaded);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"最多只能加载 32767 行，文件“C:\\five.txt”中的后 3 行没有加载。");
    EXPECT_EQ(platform.messages[0].style, kMbIconExclamation);
    EXPECT_EQ(platform.messages[0].title, u"Ulmora");

    // Full already: nothing more fits, and the box says so again.
    state.ContentLoaded = false;
    platform.WillPick(u"C:\\five.txt");
    ClickLoadTxt(state, platform);
    EXPECT_EQ(state.LineCount, kMaxLines);
    EXPECT_EQ(platform.list1.size(), static_cast<std::size_t>(kMaxLines));
    EXPECT_TRUE(state.ContentLoaded);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[1].text, u"最多只能加载 32767 行，文件“C:\\five.txt”中的后 5 行没有加载。");
}

TEST(LoadTxt, AFileOfExactly32767LinesFillsTheStateWithoutAMessage) {
    std::string bytes;
    for (int i = 1; i <= kMaxLines; ++i) bytes += std::to_string(i) + "\r\n";
    FakeLoadPlatform platform;
    ShoutState state;
    LoadBytes(bytes, platform, state);

    EXPECT_EQ(state.LineCount, kMaxLines);
    EXPECT_EQ(state.Line(1), u"1");
    EXPECT_EQ(state.Line(kMaxLines), u"32767");
    EXPECT_EQ(platform.list1.size(), static_cast<std::size_t>(kMaxLines));
    EXPECT_TRUE(platform.messages.empty());
}

TEST(LoadTxt, ShowsTheWaitCursorWhileLoadingAndNotDuringAMessage) {
    FakeLoadPlatform platform;
    ShoutState state;
    platform.AddFile(u"C:\\a.txt", "a");
    platform.WillPick(u"C:\\a.txt");
    ClickLoadTxt(state, platform);
    platform.WillPick(u"C:\\missing.txt");
    ClickLoadTxt(state, platform);

    EXPECT_EQ(platform.events, (std::vector<std::string>{"wait on", "read while waiting",
                                                         "list while waiting", "wait off", "wait on",
                                                         "read while waiting", "wait off", "message"}));
}

// No byte may be lost or changed between lines. For CR, CR, LF, LF, CR the parts are an empty text
// ended by CR, an empty text ended by CR LF, and an LF as text ended by CR.
TEST(LineReader, GivesBackTheFileWhenLinesAndTheirEndsAreJoined) {
    for (const std::string& bytes : {"a\r\nb\rc\nd\r\n"s, "\r\r\n\n\r"s, "no end"s, ""s}) {
        SCOPED_TRACE(bytes);
        LineReader reader(bytes);
        LineRead line;
        std::string joined;
        while (reader.Next(line)) {
            // A CR always belongs to a line end, while an LF may stay in the text.
            EXPECT_EQ(line.text.find('\r'), std::string_view::npos);
            // An empty end is what a last line without a line end gives, as in the third input.
            EXPECT_TRUE(line.end == "\r\n" || line.end == "\r" || line.end.empty());
            joined.append(line.text).append(line.end);
        }
        EXPECT_EQ(joined, bytes);
    }
}

}  // namespace
}  // namespace ulmora

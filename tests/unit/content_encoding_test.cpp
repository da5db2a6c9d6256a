// Content files in the encodings people save them in: the same text in GBK, UTF-8 with and without
// the mark and UTF-16 in both byte orders gives the same lines; GBK and ASCII files stay with the
// code page; marks alone, cut-off UTF-16 and broken sequences after a mark load without harm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_encoding.h"
#include "content/load_txt.h"
#include "tests/unit/content_fakes.h"
#include "tests/utf_bytes.h"

namespace ulmora {
namespace {

using testing::ClickLoadTxt;
using testing::FakeLoadPlatform;
using namespace std::string_literals;
using Lines = std::vector<Text>;

std::string Utf8(TextView text) { return testing::Utf8Bytes(text); }
std::string Utf16(TextView text, bool bigEndian) { return testing::Utf16Bytes(text, bigEndian); }

// The lines a fresh load of these bytes gives, checked to agree with List1.
Lines Load(const std::string& bytes) {
    FakeLoadPlatform platform;
    ShoutState state;
    platform.WillPick(u"C:\\内容.txt");
    platform.AddFile(u"C:\\内容.txt", bytes);
    ClickLoadTxt(state, platform);
    Lines lines;
    for (int i = 1; i <= state.LineCount; ++i) lines.push_back(state.Line(i));
    EXPECT_EQ(platform.list1, lines);
    EXPECT_TRUE(state.ContentLoaded);
    EXPECT_TRUE(platform.messages.empty());
    return lines;
}

// Chinese, ASCII, full-width punctuation, an empty line, a lone LF inside a line, CR LF and a lone
// CR; the emoji only where the encoding holds it.
const Text kCommon = u"你好，世界！\r\nplain ASCII 123\r\n\r\n全角：（括号）【】“引号”\rtab\there\nLF stays\r\n";
const Lines kCommonLines{u"你好，世界！", u"plain ASCII 123", u"", u"全角：（括号）【】“引号”", u"tab\there\nLF stays"};
const Text kEmoji = u"表情 😀 结束";

TEST(ContentEncoding, TheSameTextGivesTheSameLinesInEveryEncoding) {
    Lines withEmoji = kCommonLines;
    withEmoji.push_back(kEmoji);
    const Text unicodeText = kCommon + kEmoji;
    struct Case {
        const char* name;
        std::string bytes;
        ContentEncoding encoding;
        const Lines& lines;
    };
    const Case cases[] = {
        {"GBK", testing::ToGbk(kCommon), ContentEncoding::Ansi, kCommonLines},
        {"UTF-8 without mark", Utf8(unicodeText), ContentEncoding::Utf8, withEmoji},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + Utf8(unicodeText), ContentEncoding::Utf8, withEmoji},
        {"UTF-16 LE", "\xFF\xFE" + Utf16(unicodeText, false), ContentEncoding::Utf16LE, withEmoji},
        {"UTF-16 BE", "\xFE\xFF" + Utf16(unicodeText, true), ContentEncoding::Utf16BE, withEmoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectContentFormat(c.bytes).encoding, c.encoding);
        EXPECT_EQ(Load(c.bytes), c.lines);
    }
}

TEST(ContentEncoding, FilesThatAreNotWellFormedUtf8StayWithTheCodePage) {
    const std::string cases[] = {
        testing::ToGbk(u"你好"),                   // C4 E3 BA C3: E3 does not follow C4 in UTF-8
        "plain ASCII\r\nonly\r\n",                  // reads the same either way
        "",                                         // empty
        "\xE4\xBD\xA0\xE5\xA5",                     // UTF-8 cut short at the end
        "\xE4\xBD\xA0 \xC0\x80",                    // overlong NUL
        "\xE4\xBD\xA0 \xED\xA0\x80",                // an encoded surrogate
        "\xE4\xBD\xA0 \xF4\x90\x80\x80",            // above U+10FFFF
        "\xBB\xBF rest",                            // a mark without its first byte
        "\xFE",                                     // half a UTF-16 mark
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const ContentFormat format = DetectContentFormat(bytes);
        EXPECT_EQ(format.encoding, ContentEncoding::Ansi);
        EXPECT_EQ(format.markLength, 0u);
    }
    // A GBK line read in the code page, not as broken UTF-8.
    EXPECT_EQ(Load(testing::ToGbk(u"你好\r\n世界")), (Lines{u"你好", u"世界"}));
}

TEST(ContentEncoding, OddFilesLoadWithoutHarm) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
        {"UTF-16 LE mark alone", "\xFF\xFE", {}},
        {"UTF-16 BE mark alone", "\xFE\xFF", {}},
        {"mark then a line end only", "\xEF\xBB\xBF\r\n", {u""}},
        {"odd number of UTF-16 bytes", "\xFF\xFE" "a\0b"s, {u"a\uFFFD"}},
        {"odd UTF-16 byte after a line end", "\xFF\xFE" "a\0\r\0\n\0x"s, {u"a", u"\uFFFD"}},
        {"UTF-16 LE unit 0x410D is no CR", "\xFF\xFE\x0D\x41\x0A\x00"s, {u"\u410D\n"}},
        {"UTF-16 BE unit 0x0D0A is no line end", "\xFE\xFF\x0D\x0A\x00\x0D"s, {u"\u0D0A"}},
        {"UTF-16 lone surrogates", "\xFF\xFE\x00\xD8" "A\0\x00\xDC"s, {u"\uFFFDA\uFFFD"}},
        {"UTF-16 surrogate split by a line end", "\xFE\xFF\xD8\x3D\x00\x0D\xDE\x00"s, {u"\uFFFD", u"\uFFFD"}},
        {"UTF-8 mark then GBK bytes", "\xEF\xBB\xBF\xC4\xE3\r\nA", {u"\uFFFD\uFFFD", u"A"}},
        {"UTF-8 mark then broken sequences", "\xEF\xBB\xBF\xE0\x80\x80|\xF0\x9F\x98|\xFF", {u"\uFFFD\uFFFD\uFFFD|\uFFFD|\uFFFD"}},
        {"UTF-8 mark then an encoded surrogate", "\xEF\xBB\xBF\xED\xA0\x80", {u"\uFFFD\uFFFD\uFFFD"}},
        {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBFx", {u"\uFEFFx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes), c.lines);
    }
}

TEST(ContentEncoding, TheLineLimitCountsUtf16Lines) {
    FakeLoadPlatform platform;
    ShoutState state;
    for (int i = 0; i < kMaxLines - 1; ++i) state.AppendLine(u"x");
    platform.list1.assign(static_cast<std::size_t>(kMaxLines - 1), u"x");
    platform.AddFile(u"C:\\u16.txt", "\xFF\xFE" + Utf16(u"一\r二\r\n三", false));
    platform.WillPick(u"C:\\u16.txt");
    ClickLoadTxt(state, platform);

    EXPECT_EQ(state.LineCount, kMaxLines);
    EXPECT_EQ(state.Line(kMaxLines), u"一");
    EXPECT_EQ(platform.list1.back(), u"一");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, u"最多只能加载 32767 行，文件“C:\\u16.txt”中的后 2 行没有加载。");
}

}  // namespace
}  // namespace ulmora

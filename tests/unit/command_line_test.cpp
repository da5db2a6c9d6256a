// The command line: split by the C runtime's rules, /start and paths in either order, unknown
// switches passed over; an argument quoted for a command line comes back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace ulmora {
namespace {

using Args = std::vector<Text>;

TEST(CommandLine, SplitCommandLine_ShouldFollowTheRuntimesRules) {
    struct Case {
        TextView line;
        Args expected;
    };
    const Case cases[] = {
        {u"", {u""}},
        {u"Ulmora.exe", {u"Ulmora.exe"}},
        {u"\"C:\\Program Files\\Ulmora\\Ulmora.exe\" /start", {u"C:\\Program Files\\Ulmora\\Ulmora.exe", u"/start"}},
        // The program's name has no escapes: a backslash before its closing quote is a backslash.
        {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
        {u"u.exe  a\t\tb  ", {u"u.exe", u"a", u"b"}},
        {u"u.exe \"D:\\喊话 方案\\喊话.ulmora\"", {u"u.exe", u"D:\\喊话 方案\\喊话.ulmora"}},
        {u"u.exe D:\\有\" 空\"格\\a.txt", {u"u.exe", u"D:\\有 空格\\a.txt"}},  // quotes inside an argument
        {u"u.exe \"\"", {u"u.exe", u""}},
        {u"u.exe a\\\\b", {u"u.exe", u"a\\\\b"}},          // backslashes alone are themselves
        {u"u.exe a\\\"b", {u"u.exe", u"a\"b"}},            // \" is a quote of the text
        {u"u.exe a\\\\\"b c\"", {u"u.exe", u"a\\b c"}},    // \\" is one backslash, and the quote groups
        {u"u.exe a\\\\\\\"b", {u"u.exe", u"a\\\"b"}},      // \\\" is a backslash and a quote
        {u"u.exe \"a\"\"b\" c", {u"u.exe", u"a\"b", u"c"}},  // "" inside quotes
        {u"u.exe \"unclosed quote", {u"u.exe", u"unclosed quote"}},
        {u"u.exe \"D:\\目录\\\\\" next", {u"u.exe", u"D:\\目录\\", u"next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(SplitCommandLine(c.line), c.expected);
    }
}

TEST(CommandLine, AQuotedArgument_ShouldSplitBackToItself) {
    for (TextView argument : {u"plain", u"", u"with space", u"D:\\喊话 方案\\", u"a\"b", u"a\\\"b", u"trailing\\\\",
                              u"\t", u"\\\\server\\share\\x y.ulmora", u"\"", u"C:\\Users\\张三\\AppData\\Local\\Temp\\"}) {
        const Text line = u"u.exe " + QuoteArgument(argument) + u" " + QuoteArgument(argument);
        EXPECT_EQ(SplitCommandLine(line), (Args{u"u.exe", Text(argument), Text(argument)}));
    }
    EXPECT_EQ(QuoteArgument(u"C:\\plain\\path.ulmora"), u"C:\\plain\\path.ulmora");
    EXPECT_EQ(QuoteArgument(u"C:\\有 空格\\"), u"\"C:\\有 空格\\\\\"");
}

TEST(CommandLine, ParseStartRequest_ShouldTakeStartTrayAndPathsInAnyOrder) {
    struct Case {
        TextView line;
        StartRequest expected;
    };
    const Case cases[] = {
        {u"Ulmora.exe", {}},
        {u"Ulmora.exe /start", {true, {}}},
        {u"Ulmora.exe /START", {true, {}}},
        {u"Ulmora.exe /start D:\\a.ulmora", {true, {u"D:\\a.ulmora"}}},
        {u"Ulmora.exe D:\\a.ulmora /start", {true, {u"D:\\a.ulmora"}}},
        {u"\"C:\\Ulmora\\Ulmora.exe\" /start \"D:\\喊话 方案\\喊话.ulmora\"", {true, {u"D:\\喊话 方案\\喊话.ulmora"}}},
        {u"Ulmora.exe 内容.txt", {false, {u"内容.txt"}}},
        {u"Ulmora.exe /minimized /start:later /x 内容.txt /", {false, {u"内容.txt"}}},  // unknown switches
        {u"Ulmora.exe \"/start\"", {true, {}}},
        {u"Ulmora.exe a.txt \"\" b.ulmora", {false, {u"a.txt", u"b.ulmora"}}},
        {u"Ulmora.exe -start", {false, {u"-start"}}},  // only / marks a switch; this could be a file
        {u"Ulmora.exe /tray /start D:\\a.ulmora", {true, {u"D:\\a.ulmora"}, true}},
        {u"Ulmora.exe D:\\a.ulmora /Tray", {false, {u"D:\\a.ulmora"}, true}},
        {u"Ulmora.exe /tray:no", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(ParseStartRequest(c.line), c.expected);
    }
}

}  // namespace
}  // namespace ulmora

// FileDialog: the record the dialog gets, the length check, the second call after a dialog that came
// back too fast, and the result.
#include <gtest/gtest.h>

#include <string>

#include "content/file_dialog.h"
#include "tests/unit/content_fakes.h"

namespace ulmora {
namespace {

using testing::FakeLoadPlatform;
using namespace std::string_literals;

TEST(FileDialog, FillsEveryFieldOfTheRecord) {
    FakeLoadPlatform platform;
    platform.WillCancel();
    FileDialog(platform, false, u"选择文件", u"文本|*.txt|All|*.*", u"a.txt", u"txt", u"C:\\数据");

    ASSERT_EQ(platform.dialogCalls.size(), 1u);
    const testing::DialogCall& call = platform.dialogCalls[0];
    const OpenFileRecord& r = call.record;
    EXPECT_FALSE(call.save);
    EXPECT_EQ(r.hwndOwner, 0u);
    EXPECT_EQ(r.hInstance, platform.instance);
    EXPECT_EQ(call.filter, u"文本\0*.txt\0All\0*.*\0\0"s);
    EXPECT_EQ(r.lpstrCustomFilter, nullptr);
    EXPECT_EQ(r.nMaxCustFilter, 0u);
    EXPECT_EQ(r.nFilterIndex, 0u);
    EXPECT_EQ(call.nameBuffer, u"a.txt" + Text(255, u'\0') + u'\0');
    EXPECT_EQ(r.nMaxFile, 260u);
    EXPECT_EQ(call.fileTitle, Text(259, u' ') + u'\0');
    EXPECT_EQ(r.nMaxFileTitle, 260u);
    EXPECT_EQ(call.initialDir, u"C:\\数据");
    EXPECT_EQ(call.title, u"选择文件");
    EXPECT_EQ(r.Flags, 0x2006u);
    EXPECT_EQ(r.nFileOffset, 0u);
    EXPECT_EQ(r.nFileExtension, 0u);
    EXPECT_EQ(call.defaultExt, u"txt");
    EXPECT_EQ(r.lCustData, 0);
    EXPECT_EQ(r.lpfnHook, 0u);
    EXPECT_EQ(r.lpTemplateName, nullptr);
}

TEST(FileDialog, PassesEmptyTextsAsALoneNulAndTheSaveFlagToTheSaveDialog) {
    FakeLoadPlatform platform;
    platform.WillCancel();
    FileDialog(platform, true, u"", u"*.txt|*.txt", u"", u"", u"");

    ASSERT_EQ(platform.dialogCalls.size(), 1u);
    const testing::DialogCall& call = platform.dialogCalls[0];
    EXPECT_TRUE(call.save);
    ASSERT_NE(call.record.lpstrInitialDir, nullptr);
    ASSERT_NE(call.record.lpstrTitle, nullptr);
    ASSERT_NE(call.record.lpstrDefExt, nullptr);
    EXPECT_EQ(call.initialDir, u"");
    EXPECT_EQ(call.title, u"");
    EXPECT_EQ(call.defaultExt, u"");
    EXPECT_EQ(call.filter, u"*.txt\0*.txt\0\0"s);
    EXPECT_EQ(call.nameBuffer, Text(261, u'\0'));
}

TEST(FileDialog, HandsTextsOutsideTheCodePageToTheDialogUnchanged) {
    FakeLoadPlatform platform;
    platform.WillCancel();
    FileDialog(platform, false, u"", u"", u"🎮내용.txt", u"", u"D:\\🎮 开黑群");

    ASSERT_EQ(platform.dialogCalls.size(), 1u);
    // One character a unit (the emoji a surrogate pair), then the padding NULs up to the 260 of
    // room the dialog is told it has, and a NUL after them.
    EXPECT_EQ(platform.dialogCalls[0].nameBuffer, u"🎮내용.txt" + Text(252, u'\0') + u'\0');
    EXPECT_EQ(platform.dialogCalls[0].initialDir, u"D:\\🎮 开黑群");
}

TEST(FileDialog, RefusesAnInitialNameLongerThanTheBuffer) {
    struct Case {
        std::size_t length;
        bool refused;
    };
    for (const Case c : {Case{260, false}, Case{261, true}, Case{5000, true}}) {
        SCOPED_TRACE(c.length);
        FakeLoadPlatform platform;
        platform.WillPick(u"C:\\x.txt");
        const Text result = FileDialog(platform, false, u"", u"*.txt|*.txt", Text(c.length, u'n'), u"", u"");
        if (c.refused) {
            EXPECT_TRUE(platform.dialogCalls.empty());
            EXPECT_EQ(result, u"");
            ASSERT_EQ(platform.messages.size(), 1u);
            EXPECT_EQ(platform.messages[0].text, u"Filename Length Overflow");
            EXPECT_EQ(platform.messages[0].style, 48u);
            EXPECT_EQ(platform.messages[0].title, u"Ulmora - FileDialog Function");
        } else {
            EXPECT_TRUE(platform.messages.empty());
            ASSERT_EQ(platform.dialogCalls.size(), 1u);
            EXPECT_EQ(platform.dialogCalls[0].nameBuffer, Text(260, u'n') + u'\0');
            EXPECT_EQ(result, u"C:\\x.txt");
        }
    }
}

TEST(FileDialog, AsksAgainWithAClearedNameOnlyWhenTheFirstCallTookUnder20Ms) {
    struct Case {
        const char* name;
        std::uint32_t t0, t1;
        int firstResult;
        bool secondCall;
        Text expected;
    };
    const Case cases[] = {
        {"slow cancel", 1000, 1020, 0, false, u""},
        {"slow confirm", 1000, 9000, 1, false, u"C:\\first.txt"},
        {"fast cancel", 1000, 1000, 0, true, u"C:\\second.txt"},
        {"fast confirm counts only the second call", 1000, 1019, 1, true, u"C:\\second.txt"},
        {"counter wraps at 2^32, 20 ms", 0xFFFFFFF0u, 0x00000004u, 0, false, u""},
        {"counter wraps at 2^32, 9 ms", 0xFFFFFFFBu, 0x00000004u, 0, true, u"C:\\second.txt"},
        {"counter crosses 2^31, 32 ms", 0x7FFFFFF0u, 0x80000010u, 0, false, u""},
        {"counter crosses 2^31, 10 ms", 0x7FFFFFF8u, 0x80000002u, 0, true, u"C:\\second.txt"},
        {"counter runs backwards", 5000, 4000, 0, true, u"C:\\second.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoadPlatform platform;
        platform.ticks = {c.t0, c.t1};
        platform.dialogAnswers.push_back(
            {u"C:\\first.txt", c.firstResult, [](OpenFileRecord& r) {
                 r.nFileOffset = 3;
                 r.nFilterIndex = 1;
             }});
        platform.dialogAnswers.push_back({u"C:\\second.txt", 1, {}});

        const Text result = FileDialog(platform, false, u"T", u"*.txt|*.txt", u"init.txt", u"", u"");

        EXPECT_EQ(result, c.expected);
        ASSERT_EQ(platform.dialogCalls.size(), c.secondCall ? 2u : 1u);
        if (c.secondCall) {
            const testing::DialogCall& second = platform.dialogCalls[1];
            EXPECT_FALSE(second.save);
            EXPECT_EQ(second.nameBuffer, Text(261, u'\0'));
            EXPECT_EQ(second.record.nMaxFile, 260u);
            // Everything else as the first call left it.
            EXPECT_EQ(second.record.nFileOffset, 3u);
            EXPECT_EQ(second.record.nFilterIndex, 1u);
            EXPECT_EQ(second.record.lpstrFile, platform.dialogCalls[0].record.lpstrFile);
            EXPECT_EQ(second.title, u"T");
        }
    }
}

TEST(FileDialog, ReturnsTheNameOnlyWhenTheDialogReturnedOne) {
    struct Case {
        const char* name;
        Text written;
        int result;
        Text expected;
    };
    const Text fullBuffer(260, u'z');
    const Case cases[] = {
        {"confirmed", u"C:\\a\\b.txt", 1, u"C:\\a\\b.txt"},
        {"confirmed, Chinese", u"C:\\中文.txt", 1, u"C:\\中文.txt"},
        {"confirmed, outside the code page", u"C:\\한국어\\🎮开黑.txt", 1, u"C:\\한국어\\🎮开黑.txt"},
        {"a name that fills the buffer without a NUL", fullBuffer, 1, Text(260, u'z')},
        {"cancelled with text in the buffer", u"C:\\a.txt", 0, u""},
        {"an error code", u"C:\\a.txt", 2, u""},
        {"a negative result", u"C:\\a.txt", -1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoadPlatform platform;
        platform.dialogAnswers.push_back({c.written, c.result, {}});
        EXPECT_EQ(FileDialog(platform, false, u"", u"*.txt|*.txt", u"", u"", u""), c.expected);
        EXPECT_EQ(platform.dialogCalls.size(), 1u);
        EXPECT_TRUE(platform.messages.empty());
    }
}

TEST(FileDialog, SaysSoWhenTheDialogCouldNotBeShownButNotWhenCancelled) {
    FakeLoadPlatform failing;
    failing.dialogError = 0x3;  // CDERR_INITIALIZATION
    failing.dialogAnswers.push_back({u"", 0, {}});
    EXPECT_EQ(FileDialog(failing, false, u"", u"*.txt|*.txt", u"", u"", u""), u"");
    ASSERT_EQ(failing.messages.size(), 1u);
    EXPECT_EQ(failing.messages[0].text, u"无法打开文件对话框（错误代码 0x0003）。");
    EXPECT_EQ(failing.messages[0].style, 48u);

    FakeLoadPlatform cancelled;
    cancelled.WillCancel();
    EXPECT_EQ(FileDialog(cancelled, false, u"", u"*.txt|*.txt", u"", u"", u""), u"");
    EXPECT_TRUE(cancelled.messages.empty());
}

}  // namespace
}  // namespace ulmora

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "targeting/window_picker.h"
#include "tests/unit/content_fakes.h"

namespace ulmora {
namespace {

using ::testing::ElementsAre;

// The number has no meaning of its own: finding it again in the SetPicture1Image entry proves the
// release put back the image that Picture2Image returned.
constexpr PictureHandle kMagnifier = 0x3f1;

struct MessageBoxCall {
    Text text;
    unsigned style;
    Text title;
};

// Records every call in order; answers from what the test set up. It also notes what the target
// held at the moments that matter, to show when each part of it was stored.
class RecordingPicker : public PickerPlatform {
public:
    // Keeps a reference, not a copy, so the snapshots see what the handler has written so far. The
    // target must be declared before the platform and outlive it.
    explicit RecordingPicker(const ScanWindow& target) : target_(target) {}

    PickerPoint cursor{640, 480};
    std::map<std::pair<int, int>, std::uintptr_t> windowsAt;  // no entry: no window there
    std::map<std::uintptr_t, Text> windowTexts;                // no entry: no text

    std::vector<std::string> calls;
    std::vector<MessageBoxCall> boxes;
    std::optional<ScanWindow> targetWhenTextRead;
    std::optional<ScanWindow> targetWhenBoxShown;

    void SetPointerShape(int shape) override { calls.push_back("SetPointerShape " + std::to_string(shape)); }
    void SetPicture1Image(PictureHandle image) override {
        calls.push_back("SetPicture1Image " + std::to_string(image));
    }
    PictureHandle Picture2Image() override {
        calls.push_back("Picture2Image");
        return kMagnifier;
    }
    void BeginMouseCapture() override { calls.push_back("BeginMouseCapture"); }
    void EndMouseCapture() override { calls.push_back("EndMouseCapture"); }
    PickerPoint CursorPosition() override {
        calls.push_back("CursorPosition");
        return cursor;
    }
    std::uintptr_t WindowAt(PickerPoint point) override {
        calls.push_back("WindowAt " + std::to_string(point.x) + "," + std::to_string(point.y));
        const auto found = windowsAt.find({point.x, point.y});
        return found == windowsAt.end() ? 0 : found->second;
    }
    Text WindowText(std::uintptr_t window) override {
        calls.push_back("WindowText " + std::to_string(window));
        targetWhenTextRead = target_;
        const auto found = windowTexts.find(window);
        return found == windowTexts.end() ? Text() : found->second;
    }
    // Code page 936: a text is in it when it comes back the same from GBK.
    std::optional<std::string> InCodePage(TextView text) override {
        std::string bytes = testing::ToGbk(text);
        if (testing::FromGbk(bytes) != text) return std::nullopt;
        return bytes;
    }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        calls.push_back("ShowMessage");
        boxes.push_back({text, style, title});
        targetWhenBoxShown = target_;
    }
    // Every window a top-level one, no place told, a foreground delivery chosen.
    std::uintptr_t TopLevelOf(std::uintptr_t window) override { return window; }
    std::optional<ControlPlace> PlaceIn(std::uintptr_t, std::uintptr_t) override { return std::nullopt; }
    bool PostsInBackground() override { return false; }

private:
    const ScanWindow& target_;
};

TEST(WindowPicker, MouseDown_ShouldShowTheArrowBlankThePictureAndCapture) {
    ScanWindow target;
    RecordingPicker platform(target);

    Picture1_MouseDown(platform);

    // ElementsAre compares the whole list, so an extra or reordered logged call fails too.
    EXPECT_THAT(platform.calls, ElementsAre("SetPointerShape 5", "SetPicture1Image 0", "BeginMouseCapture"));
}

TEST(WindowPicker, MouseUp_ShouldRestoreThenReadTheWindowUnderThePointerThenConfirm) {
    ScanWindow target;
    RecordingPicker platform(target);
    // A child control off the primary monitor: its own handle and text, nothing climbed to.
    platform.cursor = {-1200, 35};
    platform.windowsAt[{-1200, 35}] = 0x5012e;
    platform.windowTexts[0x5012e] = u"你好 QQ";

    Picture1_MouseUp(target, platform);

    EXPECT_THAT(platform.calls,
                ElementsAre("SetPointerShape 0", "Picture2Image",
                            "SetPicture1Image " + std::to_string(kMagnifier), "EndMouseCapture",
                            "CursorPosition", "WindowAt -1200,35",
                            "WindowText " + std::to_string(0x5012e), "ShowMessage"));
    EXPECT_EQ(target.TargetWindow, 0x5012eu);
    EXPECT_EQ(target.TargetTitle, Text(u"你好 QQ"));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, u"获取成功,目标窗口是:你好 QQ");
    EXPECT_EQ(platform.boxes[0].style, 0u);
    EXPECT_EQ(platform.boxes[0].title, u"Ulmora");
}

TEST(WindowPicker, MouseUp_ShouldStoreTheWindowThenTheTitle_BeforeTheBoxOpens) {
    ScanWindow target;
    target.TargetTitle = u"old";
    target.TargetWindow = 0x77;
    target.PickedWindow = 0x77;
    RecordingPicker platform(target);
    platform.windowsAt[{640, 480}] = 0x1234;
    platform.windowTexts[0x1234] = u"Target";

    Picture1_MouseUp(target, platform);

    ASSERT_TRUE(platform.targetWhenTextRead);
    EXPECT_EQ(platform.targetWhenTextRead->TargetWindow, 0x1234u);
    EXPECT_EQ(platform.targetWhenTextRead->TargetTitle, Text(u"old"));
    ASSERT_TRUE(platform.targetWhenBoxShown);
    EXPECT_EQ(platform.targetWhenBoxShown->TargetWindow, 0x1234u);
    EXPECT_EQ(platform.targetWhenBoxShown->TargetTitle, Text(u"Target"));
    EXPECT_EQ(platform.targetWhenBoxShown->PickedWindow, 0x1234u) << "among look-alikes the lines go to it";
}

TEST(WindowPicker, MouseUp_ShouldTakeTheTextBeforeTheFirstNul_AtMost259BytesInTheCodePage_ElseAllOfIt) {
    struct Case {
        const char* name;
        Text text;
        Text title;
    };
    const Text long259(259, u'x');
    const Text emoji = u"🎮开黑群 - 微信";
    const Case cases[] = {
        {"plain", u"Notepad", u"Notepad"},
        {"Chinese", u"你好 QQ", u"你好 QQ"},
        {"cut at NUL", Text(u"abc\0def", 7), u"abc"},
        {"NUL first", Text(u"\0abc", 4), u""},
        {"no text", u"", u""},
        {"exactly 259", long259, long259},
        {"past the buffer", Text(300, u'x'), long259},
        // 129 two-byte characters fill 258 bytes; the 130th does not fit in the last one.
        {"past the buffer inside a character", Text(200, u'长'), Text(129, u'长')},
        {"259 bytes of Chinese and ASCII", u"长标题" + Text(300, u'x'), u"长标题" + Text(253, u'x')},
        {"an emoji: all of it", emoji, emoji},
        {"Korean: all of it", u"카카오톡 채팅", u"카카오톡 채팅"},
        {"outside the code page and long: all of it", u"🎮" + Text(300, u'长'), u"🎮" + Text(300, u'长')},
        {"outside the code page, cut at NUL", Text(u"🎮群\0x", 5), u"🎮群"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanWindow target;
        RecordingPicker platform(target);
        platform.windowsAt[{640, 480}] = 0x42;
        platform.windowTexts[0x42] = c.text;

        Picture1_MouseUp(target, platform);

        ASSERT_TRUE(target.TargetTitle.has_value());
        EXPECT_EQ(*target.TargetTitle, c.title);
        EXPECT_EQ(target.TopLevelTitle, c.title);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, u"获取成功,目标窗口是:" + *target.TargetTitle);
    }
}

// windowsAt stays empty, so WindowAt answers 0; the earlier non-zero values would show if the
// release left the old target in place.
TEST(WindowPicker, MouseUp_ShouldStoreWindowZeroAndAnEmptyTitle_WhenNoWindowIsThere) {
    ScanWindow target;
    target.TargetTitle = u"previous";
    target.TargetWindow = 0x99;
    target.PickedWindow = 0x99;
    RecordingPicker platform(target);

    Picture1_MouseUp(target, platform);

    EXPECT_EQ(target.TargetWindow, 0u);
    EXPECT_EQ(target.PickedWindow, 0u);
    // An empty title is still a stored one, distinct from the unset optional of a fresh target.
    ASSERT_TRUE(target.TargetTitle.has_value());
    EXPECT_EQ(*target.TargetTitle, u"");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, u"获取成功,目标窗口是:");
}

TEST(WindowPicker, EachRelease_ShouldReplaceThePreviousTarget_AlsoWithAnEmptyTitle) {
    ScanWindow target;
    RecordingPicker platform(target);
    platform.windowsAt[{10, 10}] = 0x10;
    platform.windowTexts[0x10] = u"First";
    platform.windowsAt[{20, 20}] = 0x20;  // a window without text

    platform.cursor = {10, 10};
    Picture1_MouseDown(platform);
    Picture1_MouseUp(target, platform);
    EXPECT_EQ(target.TargetWindow, 0x10u);
    EXPECT_EQ(target.TargetTitle, Text(u"First"));

    platform.cursor = {20, 20};
    Picture1_MouseDown(platform);
    Picture1_MouseUp(target, platform);
    EXPECT_EQ(target.TargetWindow, 0x20u);
    EXPECT_EQ(target.TargetTitle, Text(u""));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, u"获取成功,目标窗口是:");
}

// A control inside a top-level window: the system's answers for climbing up and telling its place.
class ControlPicker : public RecordingPicker {
public:
    using RecordingPicker::RecordingPicker;
    std::map<std::uintptr_t, std::uintptr_t> tops;  // no entry: a top-level window
    std::optional<ControlPlace> place;
    bool background = false;

    std::uintptr_t TopLevelOf(std::uintptr_t window) override {
        const auto found = tops.find(window);
        return found == tops.end() ? window : found->second;
    }
    // Gives the same answer for whatever pair of handles it is asked about.
    std::optional<ControlPlace> PlaceIn(std::uintptr_t, std::uintptr_t) override { return place; }
    bool PostsInBackground() override { return background; }
};

TEST(WindowPicker, AReleaseOverAControl_ShouldKeepItsWindowsTitleAndItsPlace_InEveryDelivery) {
    const ControlPlace chatBox = {{u"Panel", 0, 0}, {u"Edit", 1, 0}};
    for (bool background : {false, true}) {
        SCOPED_TRACE(background);
        ScanWindow target;
        ControlPicker platform(target);
        platform.background = background;
        platform.windowsAt[{640, 480}] = 0x51;  // the chat box, without text of its own
        platform.tops[0x51] = 0x50;
        platform.windowTexts[0x50] = u"Game";
        platform.place = chatBox;

        Picture1_MouseUp(target, platform);

        EXPECT_EQ(target.TargetTitle, Text(u""));  // the other deliveries go on as ever
        EXPECT_EQ(target.TopLevelTitle, Text(u"Game"));
        EXPECT_EQ(target.TargetControl, chatBox);
        EXPECT_EQ(target.PickedWindow, 0x50u) << "the window that holds the control";
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, background ? u"获取成功,目标窗口是:Game" : u"获取成功,目标窗口是:");

        // Then a release on a title bar: the window itself, no place left over.
        platform.windowsAt[{640, 480}] = 0x50;
        Picture1_MouseUp(target, platform);
        EXPECT_EQ(target.TargetTitle, Text(u"Game"));
        EXPECT_EQ(target.TopLevelTitle, Text(u"Game"));
        EXPECT_TRUE(target.TargetControl.empty());
    }
}

}  // namespace
}  // namespace ulmora

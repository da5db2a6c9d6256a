#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "targeting/pick_preview.h"

namespace ulmora {
namespace {

using ::testing::ElementsAre;

std::string Narrow(const Text& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A screen of two monitors side by side, with windows placed on it by the test; records what the
// preview shows and hides, and how often it asked for a window's text.
class FakeScreen : public PickPreviewPlatform {
public:
    struct Window {
        ScreenRect rect;
        bool control = false;
        Text text;
    };
    std::map<std::uintptr_t, Window> windows;
    std::map<std::pair<int, int>, std::uintptr_t> at;  // no entry: no window there
    std::map<std::uintptr_t, int> textReads;
    std::vector<std::string> calls;
    Text lastCaption;
    ScreenRect lastFrame, lastTip;

    std::uintptr_t WindowAt(PickerPoint p) override {
        const auto found = at.find({p.x, p.y});
        return found == at.end() ? 0 : found->second;
    }
    ScreenRect WindowRect(std::uintptr_t w) override { return windows.count(w) ? windows[w].rect : ScreenRect{}; }
    bool IsControl(std::uintptr_t w) override { return windows[w].control; }
    Text PreviewText(std::uintptr_t w) override {
        ++textReads[w];
        return windows[w].text;
    }
    ScreenRect Screen() override { return {0, 0, 2560, 1024}; }
    ScreenRect MonitorAt(PickerPoint p) override { return p.x < 1280 ? ScreenRect{0, 0, 1280, 1024} : ScreenRect{1280, 0, 2560, 1024}; }
    ScreenSize TipSize(const Text& caption) override { return {static_cast<std::int32_t>(caption.size()) * 10, 20}; }
    ScreenSize TipOffset() override { return {16, 20}; }
    void ShowFrame(const ScreenRect& r) override {
        calls.push_back("ShowFrame");
        lastFrame = r;
    }
    void HideFrame() override { calls.push_back("HideFrame"); }
    void ShowTip(const Text& caption, const ScreenRect& r) override {
        calls.push_back("ShowTip");
        lastCaption = caption;
        lastTip = r;
    }
    void HideTip() override { calls.push_back("HideTip"); }
};

TEST(PreviewCaption, NamesKindAndText) {
    struct Row {
        Text text;
        bool control;
        Text expected;
    };
    const Text forty(40, u'字');
    const std::vector<Row> rows = {
        {u"记事本", false, u"窗口：记事本"},
        {u"确定", true, u"控件：确定"},
        {u"", true, u"控件：（无标题）"},
        {u"", false, u"窗口：（无标题）"},
        {u"   ", false, u"窗口：（无标题）"},                    // blanks only: nothing to read
        {u"a\r\nb\tc", true, u"控件：a  b c"},                    // a multi-line edit stays one line
        {forty, false, u"窗口：" + forty},                       // exactly the limit: whole
        {forty + u"x", false, u"窗口：" + forty + u"…"},         // one more: cut
        {Text(39, u'a') + u"\U0001F600" + u"z", false, u"窗口：" + Text(39, u'a') + u"…"},  // no half pair
    };
    for (const Row& row : rows)
        EXPECT_EQ(PreviewCaption(row.text, row.control), row.expected) << Narrow(row.text);
}

TEST(TipRect, SitsBesidePointerAndFlipsAtMonitorEdges) {
    const ScreenRect monitor{0, 0, 1280, 1024};
    const ScreenSize tip{200, 24}, offset{16, 20};
    struct Row {
        PickerPoint pointer;
        ScreenRect expected;
    };
    const std::vector<Row> rows = {
        {{100, 100}, {116, 120, 316, 144}},      // right of and below
        {{1200, 100}, {992, 120, 1192, 144}},     // near the right edge: left of the pointer
        {{100, 1010}, {116, 976, 316, 1000}},     // near the bottom: above it
        {{1270, 1020}, {1062, 986, 1262, 1010}},  // the corner: both
    };
    for (const Row& row : rows) {
        const ScreenRect r = TipRect(row.pointer, tip, offset, monitor);
        EXPECT_EQ(r, row.expected) << row.pointer.x << "," << row.pointer.y;
        // Never under the pointer, where it could be what the pointer is over.
        EXPECT_FALSE(row.pointer.x >= r.left && row.pointer.x < r.right && row.pointer.y >= r.top &&
                     row.pointer.y < r.bottom);
    }
    // A tip wider than the monitor's room on both sides stays on the monitor, on a second monitor too.
    EXPECT_EQ(TipRect({1900, 500}, {1000, 24}, offset, {1280, 0, 2560, 1024}), (ScreenRect{1280, 520, 2280, 544}));
}

TEST(FrameRect, IsTheWindowCutToTheScreen) {
    const ScreenRect screen{0, 0, 1280, 1024};
    EXPECT_EQ(FrameRect({100, 80, 520, 200}, screen), (ScreenRect{100, 80, 520, 200}));
    // Maximised windows reach past the screen's edges; the frame stays where it is seen.
    EXPECT_EQ(FrameRect({-8, -8, 1288, 1032}, screen), screen);
    EXPECT_TRUE(FrameRect({-500, 10, -100, 200}, screen).Empty());
    EXPECT_TRUE(FrameRect({10, 10, 10, 200}, screen).Empty());
}

class PickPreviewTest : public ::testing::Test {
protected:
    FakeScreen screen;
    PickPreview preview{screen};

    void SetUp() override {
        screen.windows[1] = {{700, 80, 1120, 200}, false, u"聊天窗口"};
        screen.windows[2] = {{713, 111, 1093, 135}, true, u"hello"};
        screen.windows[3] = {{0, 0, 2560, 1024}, false, u""};  // the desktop
        screen.at[{800, 90}] = 1;
        screen.at[{800, 120}] = 2;
        screen.at[{801, 121}] = 2;
        screen.at[{50, 1010}] = 3;
    }
};

TEST_F(PickPreviewTest, FollowsThePointerFromWindowToControlToDesktop) {
    preview.Follow({800, 90});
    EXPECT_EQ(screen.lastFrame, screen.windows[1].rect);
    EXPECT_EQ(screen.lastCaption, u"窗口：聊天窗口");
    EXPECT_EQ(screen.lastTip.left, 816);

    preview.Follow({800, 120});
    EXPECT_EQ(screen.lastFrame, screen.windows[2].rect);
    EXPECT_EQ(screen.lastCaption, u"控件：hello");

    preview.Follow({50, 1010});
    EXPECT_EQ(screen.lastFrame, (ScreenRect{0, 0, 2560, 1024}));
    EXPECT_EQ(screen.lastCaption, u"窗口：（无标题）");
    EXPECT_EQ(screen.lastTip.top, 1010 - 10 - 20);  // no room below: above the pointer
}

TEST_F(PickPreviewTest, ReadsATextOncePerWindowAndMovesTheFrameOnlyWhenItChanges) {
    preview.Follow({800, 120});
    preview.Follow({801, 121});
    EXPECT_EQ(screen.textReads[2], 1);
    EXPECT_THAT(screen.calls, ElementsAre("ShowFrame", "ShowTip", "ShowTip"));
    // The window moved under the pointer: the frame goes with it.
    screen.windows[2].rect = {720, 111, 1100, 135};
    preview.Follow({800, 120});
    EXPECT_EQ(screen.lastFrame, screen.windows[2].rect);
    // Back to a window seen before: its text is read again, it may have changed meanwhile.
    preview.Follow({800, 90});
    preview.Follow({800, 120});
    EXPECT_EQ(screen.textReads[2], 2);
}

TEST_F(PickPreviewTest, NothingStaysOnTheScreenAfterTheEndOrWhereNoWindowIs) {
    preview.Follow({800, 90});
    preview.Follow({5, 5});  // no window: nothing would be picked, nothing is framed or named
    EXPECT_THAT(screen.calls, ElementsAre("ShowFrame", "ShowTip", "HideFrame", "HideTip"));
    screen.calls.clear();
    preview.Follow({800, 90});
    preview.End();
    EXPECT_THAT(screen.calls, ElementsAre("ShowFrame", "ShowTip", "HideFrame", "HideTip"));
    screen.calls.clear();
    preview.End();  // a second end (release after a lost capture) hides nothing twice
    EXPECT_TRUE(screen.calls.empty());
}

TEST_F(PickPreviewTest, AWindowGoneMeanwhileIsNamedButNotFramed) {
    screen.at[{10, 10}] = 9;  // reported, but its rectangle can no longer be read
    preview.Follow({800, 90});
    preview.Follow({10, 10});
    EXPECT_THAT(screen.calls, ElementsAre("ShowFrame", "ShowTip", "HideFrame", "ShowTip"));
    EXPECT_EQ(screen.lastCaption, u"窗口：（无标题）");
}

}  // namespace
}  // namespace ulmora

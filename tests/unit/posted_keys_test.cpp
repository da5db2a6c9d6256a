#include "delivery/posted_keys.h"

#include <gtest/gtest.h>

#include "tests/unit/window_fakes.h"

namespace ulmora {
namespace {

using testing::FakeTitledWindows;
using testing::FakeTree;

TEST(PostedKeysTest, ChromiumsOwnWindowClassesTakeNoPostedKeys) {
    struct Case {
        TextView windowClass;
        bool noKeys;
    };
    const Case cases[] = {
        {u"Chrome_WidgetWin_0", true},
        {u"Chrome_WidgetWin_1", true},
        {u"Chrome_RenderWidgetHostHWND", true},
        {u"chrome_widgetwin_1", true},  // the system compares class names without case
        {u"CHROME_RENDERWIDGETHOSTHWND", true},
        {u"Chrome_WidgetWin_", false},
        {u"Chrome_WidgetWin_10", false},
        {u"Chrome_RenderWidgetHostHWND2", false},
        {u"Edit", false},
        {u"RichEdit20W", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakesNoPostedKeys(c.windowClass), c.noKeys) << std::string(c.windowClass.begin(), c.windowClass.end());
}

// Two windows titled "Chat": 100 a Chromium program's window with its page's child, 200 a plain
// program's window with an edit box at the same depth.
class PostedKeysTargetTest : public ::testing::Test {
protected:
    PostedKeysTargetTest() {
        windows.Add(100, u"Chat");
        windows.Add(200, u"Chat");
        tree.Add(100, 0, u"Chrome_WidgetWin_1");
        tree.Add(101, 100, u"Chrome_RenderWidgetHostHWND");
        tree.Add(200, 0, u"ChatFrame");
        tree.Add(201, 200, u"Edit");
    }
    bool Lost(const LineTarget& target, const ControlPlace& place, bool allWindows = false) {
        return PostsReachNoKeys(windows, tree, target, place, allWindows);
    }

    FakeTitledWindows windows;
    FakeTree tree;
    const ControlPlace page{{u"Chrome_RenderWidgetHostHWND", 0, 0}};
    const ControlPlace edit{{u"Edit", 0, 0}};
};

TEST_F(PostedKeysTargetTest, TheWindowOrControlTheLineGoesToDecides) {
    EXPECT_TRUE(Lost({u"Chat", {}, false, 100}, page)) << "the page inside a Chromium window";
    EXPECT_TRUE(Lost({u"Chat", {}, false, 100}, {})) << "the Chromium window itself";
    EXPECT_FALSE(Lost({u"Chat", {}, false, 200}, edit)) << "a plain program's box";
    EXPECT_FALSE(Lost({u"Chat", {}, false, 200}, {})) << "the picked plain window leads the Chromium one";
    EXPECT_TRUE(Lost({u"Chat", {}, false, {}}, page)) << "no window picked: the one that holds the control";

    tree.nodes[201].className = u"Chrome_RenderWidgetHostHWND";  // a plain frame around a Chromium view
    EXPECT_TRUE(Lost({u"Chat", {}, false, 200}, {{u"Chrome_RenderWidgetHostHWND", 0, 0}}));
}

TEST_F(PostedKeysTargetTest, WithAllWindowsAnyWindowOfTheRoundDecides) {
    const LineTarget plainPicked{u"Chat", {}, false, 200};
    EXPECT_FALSE(Lost(plainPicked, {}, false));
    EXPECT_TRUE(Lost(plainPicked, {}, true)) << "the Chromium window with the same title gets the line too";

    windows.hidden.push_back(100);  // a hidden window is no part of a round
    EXPECT_FALSE(Lost(plainPicked, {}, true));
}

TEST_F(PostedKeysTargetTest, NoWindowToPostToIsNoRefusal) {
    EXPECT_FALSE(Lost({u"Gone", {}, false, {}}, {}));
    EXPECT_FALSE(Lost({u"Chat", {}, false, 200}, {{u"ListBox", 0, 0}})) << "the control is gone";
}

}  // namespace
}  // namespace ulmora

#include "targeting/target_form.h"

#include <gtest/gtest.h>

#include <vector>

namespace ulmora {
namespace {

WindowSeen Seen(WindowId id, const Text& title, bool visible, bool ours, const Text& program) {
    return {.id = id, .title = title, .visible = visible, .ours = ours, .program = program};
}

TEST(TargetForm, TheRowsAreTheOtherProgramsVisibleTitledWindows_TopmostFirst) {
    const std::vector<WindowSeen> listed = {
        Seen(9, u"Ulmora", true, true, u"Ulmora.exe"),
        Seen(4, u"群聊 - QQ", true, false, u"QQ.exe"),
        Seen(5, u"", true, false, u"explorer.exe"),
        Seen(6, u"隐藏", false, false, u"x.exe"),
        Seen(2, u"无标题 - 记事本", true, false, u"notepad.exe"),
    };
    // Three windows drop out, each for a reason of its own: 9 is Ulmora's, 5 has no title and 6 is
    // hidden. The other two keep their listed order, 4 before 2.
    EXPECT_EQ(TargetRows(listed), (std::vector<WindowSeen>{listed[1], listed[4]}));
}

TEST(TargetForm, Confirm_RefusesAnEmptyTitle_AndPicksTheRowOnlyWhileTheTitleNamesIt) {
    const WindowSeen row = Seen(4, u"(2) 群聊 - QQ", true, false, u"QQ.exe");
    struct Case {
        const char* name;
        Text edit;
        const WindowSeen* selected;
        bool contains;
        std::optional<TargetChoice> choice;
    };
    // The row is picked only if its title matches the edit text under the same contains setting.
    // Cut down to 群聊, the text still lies within the row's title, so 4 is kept with contains.
    // Without it the two would have to be equal, and the choice is by title alone. A full-width
    // space counts as blank too.
    const Case cases[] = {
        {"empty", u"", &row, false, std::nullopt},
        {"only spaces", u" 　", nullptr, false, std::nullopt},
        {"typed, no row", u"记事本", nullptr, false, TargetChoice{u"记事本", std::nullopt, false}},
        {"a row", u"(2) 群聊 - QQ", &row, false, TargetChoice{u"(2) 群聊 - QQ", 4, false}},
        {"a row, cut down with contains", u"群聊", &row, true, TargetChoice{u"群聊", 4, true}},
        {"a row, cut down without", u"群聊", &row, false, TargetChoice{u"群聊", std::nullopt, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetEntry entry = ReadTargetForm(c.edit, c.selected, c.contains);
        EXPECT_EQ(entry.choice, c.choice);
        EXPECT_EQ(entry.problem, c.choice ? Text() : Text(kNoTargetTitle));
    }
}

TEST(TargetForm, TheChoiceReplacesTheTargetAndTitleContains) {
    ScanWindow target;
    target.TargetTitle = u"old";
    // Old values are planted in each field so that one left unwritten shows up below. KeyDelay is
    // the opposite case and has to survive.
    target.TargetWindow = 0x77;
    target.PickedWindow = 0x70;
    target.TopLevelTitle = u"old window";
    target.TargetControl = {{u"Edit", 1, 0}};
    RunSettings settings{.KeyDelay = 30};

    TakeTargetChoice({u"群聊", 4, true}, target, settings);
    EXPECT_EQ(target.TargetTitle, Text(u"群聊"));
    EXPECT_EQ(target.PickedWindow, 4u);
    EXPECT_EQ(target.TopLevelTitle, Text(u"群聊")) << "a top-level window, in every delivery";
    EXPECT_TRUE(target.TargetControl.empty());
    EXPECT_EQ(settings, (RunSettings{.KeyDelay = 30, .TitleContains = true}));

    // The second choice has no window, which is stored as 0 and must replace the 4 from the first.
    TakeTargetChoice({u"记事本", std::nullopt, false}, target, settings);
    EXPECT_EQ(target.TargetTitle, Text(u"记事本"));
    EXPECT_EQ(target.PickedWindow, 0u) << "a typed title knows no window, as after a restart";
    EXPECT_EQ(target.TargetWindow, 0u);
    EXPECT_FALSE(settings.TitleContains);
}

}  // namespace
}  // namespace ulmora

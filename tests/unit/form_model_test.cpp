#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/settings_fakes.h"
#include "ui/form_model.h"

namespace ulmora {
namespace {

// The window's timer and message boxes, as words; and what the views were told, in order.
class FakeEffects : public FormEffects {
public:
    std::vector<std::string> effects;
    std::vector<Text> messages;
    void SetTimer1Enabled(bool enabled) override { effects.push_back(enabled ? "timer on" : "timer off"); }
    void SetTimer1Interval(std::int64_t ms) override { effects.push_back("interval " + std::to_string(ms)); }
    void ShowMessage(const Text& text, unsigned, const Text&) override { messages.push_back(text); }
    void RunStarting() override { effects.push_back("run starts"); }
};

class FormModelTest : public ::testing::Test {
protected:
    FormModelTest() {
        model.Attach(effects);
        model.OnChange([this](FormChange what) { told.push_back(what); });
    }
    void Load(std::initializer_list<const char16_t*> lines) {
        for (const char16_t* line : lines) model.State().AppendLine(line);
        model.State().ContentLoaded = true;
    }

    testing::MemorySettingsStore defaults;
    FormModel model{defaults, u"5"};
    FakeEffects effects;
    std::vector<FormChange> told;
};

TEST_F(FormModelTest, TickingTheBoxStartsTheRunAtTheTypedIntervalAndTheBoxShowsIt) {
    Load({u"a"});
    model.TypeInterval(u"2.5");
    model.ClickCheck1(true);
    EXPECT_TRUE(model.Check1Ticked());
    EXPECT_EQ(effects.effects, (std::vector<std::string>{"run starts", "timer on", "interval 2500"}));
    EXPECT_EQ(told, std::vector<FormChange>{FormChange::Check1});
    EXPECT_TRUE(effects.messages.empty());

    model.ClickCheck1(false);  // the box, the icon, the hotkey, F10 or a stop of the sending
    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(effects.effects.back(), "timer off");
}

TEST_F(FormModelTest, AnIntervalThatIsNoNumberLeavesTheBoxUntickedWithItsMessage) {
    Load({u"a"});
    model.TypeInterval(u"abc");
    model.ClickCheck1(true);
    EXPECT_FALSE(model.Check1Ticked());
    EXPECT_EQ(told, (std::vector<FormChange>{FormChange::Check1, FormChange::Check1}));
    EXPECT_EQ(effects.effects, std::vector<std::string>{"timer off"});
    ASSERT_EQ(effects.messages.size(), 1u);
    EXPECT_EQ(effects.messages[0], ReadInterval(u"abc").problem);
}

TEST_F(FormModelTest, OnlyTheSingleLineModeTellsWhatItDoes) {
    model.ClickOption(ShoutMode::Random);
    EXPECT_EQ(model.Mode(), ShoutMode::Random);
    EXPECT_TRUE(effects.messages.empty());
    model.ClickOption(ShoutMode::Single);
    EXPECT_EQ(model.Mode(), ShoutMode::Single);
    EXPECT_EQ(effects.messages, std::vector<Text>{u"单句模式：只喊第一行文本!"});
}

TEST_F(FormModelTest, AnOpenedSchemeIsWhatTheWindowThenSavesAndEveryViewHearsOfIt) {
    Scheme scheme;
    scheme.lines = {u"甲", u"乙", u"丙"};
    scheme.target = u"Chat";
    scheme.interval = u" 0.4 ";
    scheme.mode = ShoutMode::Single;
    scheme.settings.delivery = Delivery::Paste;
    scheme.settings.run.StopAfterLines = 7;
    scheme.next = 3;
    model.TakeScheme(scheme);

    EXPECT_EQ(model.Interval(), u" 0.4 ");
    EXPECT_EQ(model.Mode(), ShoutMode::Single);
    EXPECT_EQ(model.State().SendPosition, 2);
    EXPECT_TRUE(model.ReadyToStart());
    for (FormChange what : {FormChange::Lines, FormChange::Interval, FormChange::Mode, FormChange::Target, FormChange::Setup})
        EXPECT_NE(std::find(told.begin(), told.end(), what), told.end()) << static_cast<int>(what);
    EXPECT_TRUE(effects.messages.empty()) << "a 方案 in 单句模式 opens without the notice";

    const Scheme saved = model.CurrentScheme();
    EXPECT_EQ(saved.lines, scheme.lines);
    EXPECT_EQ(saved.target, scheme.target);
    EXPECT_EQ(saved.interval, scheme.interval);
    EXPECT_EQ(saved.mode, scheme.mode);
    EXPECT_EQ(saved.settings.delivery, Delivery::Paste);
    EXPECT_EQ(saved.settings.run.StopAfterLines, 7u);
    EXPECT_EQ(saved.next, 3);
}

}  // namespace
}  // namespace ulmora

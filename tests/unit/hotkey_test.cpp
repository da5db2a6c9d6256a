// The start/stop hotkey: its stored value, its text, the press the stop key sees, and who holds it
// among several Ulmoras and what one press does to each.
#include "app/hotkey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/hotkey_sharing.h"

namespace ulmora {
namespace {

std::string Narrow(const Text& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A number-only store: the registry's REG_DWORD, a value of another kind as a text.
class NumberStore final : public SettingsStore {
public:
    std::map<std::string, std::uint32_t> numbers;
    std::set<std::string> texts;

    std::optional<std::uint32_t> ReadNumber(std::string_view key) override {
        const auto found = numbers.find(std::string(key));
        return found == numbers.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<Text> ReadText(std::string_view key) override {
        return texts.count(std::string(key)) ? std::optional<Text>(u"x") : std::nullopt;
    }
    bool WriteNumber(std::string_view key, std::uint32_t value) override {
        numbers[std::string(key)] = value;
        return true;
    }
    bool WriteText(std::string_view, const Text&) override { return false; }
};

constexpr std::uint8_t kF10 = 0x79, kLetterA = 0x41;

TEST(Hotkey, StoredValue_ShouldReadAsTheControlGivesIt_AndCtrlF10WhenMissingOrForeign) {
    struct Case {
        std::optional<std::uint32_t> stored;
        Hotkey expected;
    };
    const Case cases[] = {
        {std::nullopt, {kF10, kHotkeyControl}},                             // nothing stored: Ctrl+F10
        {0x0279, {kF10, kHotkeyControl}},
        {0, {}},                                                            // none
        {0x0641, {kLetterA, kHotkeyControl | kHotkeyAlt}},                  // Ctrl+Alt+A
        {0x0978, {0x78, kHotkeyShift | kHotkeyExtended}},                   // the extended flag is kept
        {0x0078, {0x78, 0}},                                                // F9 alone
        {0x1079, {kF10, kHotkeyControl}},                                   // a flag the control has not: default
        {0x10000, {kF10, kHotkeyControl}},
        {0x0200, {kF10, kHotkeyControl}},                                   // flags without a key
    };
    for (const Case& c : cases) {
        NumberStore store;
        if (c.stored) store.numbers["Hotkey"] = *c.stored;
        const Hotkey read = LoadHotkey(store);
        EXPECT_EQ(read.virtualKey, c.expected.virtualKey) << (c.stored ? *c.stored : -1);
        EXPECT_EQ(read.modifiers, c.expected.modifiers) << (c.stored ? *c.stored : -1);
    }
    NumberStore text;
    text.texts.insert("Hotkey");  // of another kind
    EXPECT_EQ(LoadHotkey(text), kDefaultHotkey);
}

TEST(Hotkey, Saving_ShouldWriteTheControlsValue_ZeroForNone) {
    NumberStore store;
    ASSERT_TRUE(SaveHotkey({kLetterA, kHotkeyControl | kHotkeyShift}, store));
    EXPECT_EQ(store.numbers["Hotkey"], 0x0341u);
    EXPECT_EQ(LoadHotkey(store), (Hotkey{kLetterA, kHotkeyControl | kHotkeyShift}));
    ASSERT_TRUE(SaveHotkey({}, store));
    EXPECT_EQ(store.numbers["Hotkey"], 0u);
    EXPECT_TRUE(LoadHotkey(store).None());
}

TEST(Hotkey, Text_ShouldNameTheModifiersInTheControlsOrderAndTheKey) {
    struct Case {
        Hotkey hotkey;
        Text text;
    };
    const Case cases[] = {
        {kDefaultHotkey, u"Ctrl+F10"},
        {{kLetterA, kHotkeyControl | kHotkeyShift | kHotkeyAlt}, u"Ctrl+Shift+Alt+A"},
        {{0x35, kHotkeyAlt}, u"Alt+5"},
        {{0x87, kHotkeyShift}, u"Shift+F24"},
        {{0x65, kHotkeyControl}, u"Ctrl+Num 5"},
        {{0x2E, kHotkeyControl | kHotkeyExtended}, u"Ctrl+Delete"},
        {{0x20, kHotkeyControl}, u"Ctrl+Space"},
        {{0xC0, kHotkeyControl}, u"Ctrl+`"},
        {{0x13, 0}, u"Pause"},
        {{0xE2, kHotkeyControl}, u"Ctrl+键 0xE2"},  // a key without a printed name
        {{}, u"无"},
    };
    for (const Case& c : cases) EXPECT_EQ(HotkeyText(c.hotkey), c.text) << Narrow(c.text);
    EXPECT_EQ(HotkeyTakenNotice(kDefaultHotkey),
              u"开始/停止热键 Ctrl+F10 已被其他程序占用，可以在系统菜单的“热键”里换一个。");
}

TEST(Hotkey, SystemModifiers_ShouldBeRegisterHotKeys) {
    EXPECT_EQ(SystemModifiers(kDefaultHotkey), 0x2u);                                            // MOD_CONTROL
    EXPECT_EQ(SystemModifiers({kLetterA, kHotkeyShift | kHotkeyAlt | kHotkeyExtended}), 0x5u);  // MOD_SHIFT | MOD_ALT
    EXPECT_EQ(SystemModifiers({kLetterA, 0}), 0u);
}

TEST(Hotkey, APressWithExactlyItsModifiers_ShouldBeTheHotkeys) {
    // The stop key sees every F10 while the sending runs: Ctrl+F10 is the hotkey's press, F10
    // alone or with another modifier is not.
    EXPECT_TRUE(IsHotkeyPress(kDefaultHotkey, kF10, kHotkeyControl));
    EXPECT_TRUE(IsHotkeyPress(kDefaultHotkey, kF10, kHotkeyControl | kHotkeyExtended));
    EXPECT_FALSE(IsHotkeyPress(kDefaultHotkey, kF10, 0));
    EXPECT_FALSE(IsHotkeyPress(kDefaultHotkey, kF10, kHotkeyControl | kHotkeyShift));
    EXPECT_FALSE(IsHotkeyPress(kDefaultHotkey, 0x78, kHotkeyControl));
    EXPECT_FALSE(IsHotkeyPress(Hotkey{}, 0, 0));
    EXPECT_TRUE(IsHotkeyPress({kF10, 0}, kF10, 0));
}

// ---- one press, several Ulmoras -------------------------------------------------------------

using C = PressCommand;

TEST(HotkeySharing, APress_ShouldStartEveryOneThatCan_OrStopThemAllWhenAnySends) {
    const InstanceState idle{false, false, true};          // content and a target, stopped
    const InstanceState empty{false, false, false};        // nothing loaded or no target
    const InstanceState sending{true, true, true};
    const InstanceState tickedEmpty{false, true, false};   // box ticked without content
    const InstanceState lowerSending{true, true, true, false};  // below this program's level
    const InstanceState lowerIdle{false, false, true, false};
    struct Case {
        const char* what;
        std::vector<InstanceState> states;
        std::vector<PressCommand> expected;
    };
    const Case cases[] = {
        {"one that can start", {idle}, {C::Start}},
        {"one without content or target does nothing", {empty}, {C::None}},
        {"none sending: each that can starts", {idle, empty, idle}, {C::Start, C::None, C::Start}},
        {"one sending: every ticked one stops, none starts", {idle, sending, tickedEmpty, empty},
         {C::None, C::Stop, C::Stop, C::None}},
        {"two sending: both stop", {sending, sending}, {C::Stop, C::Stop}},
        {"a ticked box without content is no sending", {tickedEmpty, idle}, {C::None, C::Start}},
        // A lower program's answer neither turns the press into a stop nor gets a command.
        {"a lower one claiming to send changes nothing", {idle, lowerSending}, {C::Start, C::None}},
        {"a lower one is not started", {idle, lowerIdle}, {C::Start, C::None}},
        {"nobody", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecidePress(c.states), c.expected) << c.what;
}

TEST(HotkeySharing, APeer_ShouldTakePartOnlyAtThisLevelOrAbove) {
    EXPECT_TRUE(PeerTrusted(0x2000, 0x2000));
    EXPECT_TRUE(PeerTrusted(0x3000, 0x2000));
    EXPECT_FALSE(PeerTrusted(0x2000, 0x3000));  // a normal program and Ulmora as administrator
    EXPECT_FALSE(PeerTrusted(std::nullopt, 0x2000));
    EXPECT_FALSE(PeerTrusted(0x3000, std::nullopt));
}

// ---- who holds the key ----------------------------------------------------------------------

// The system's table of held combinations, shared by the Ulmoras of a test and by other programs.
struct FakeSystem {
    std::map<std::uint32_t, int> holders;  // hotkey value -> holder (an Ulmora's number, or -1)
};

class FakeUlmora final : public HotkeyHoldPlatform {
public:
    FakeUlmora(FakeSystem& system, int id, std::vector<FakeUlmora*>& all) : system_(system), id_(id), all_(all) {}

    bool Register(const Hotkey& hotkey) override {
        const auto found = system_.holders.find(hotkey.Value());
        if (found != system_.holders.end() && found->second != id_) return false;
        if (held_ && held_->Value() != hotkey.Value()) system_.holders.erase(held_->Value());
        system_.holders[hotkey.Value()] = id_;
        held_ = hotkey;
        ++registers;
        return true;
    }
    void Unregister() override {
        if (held_) system_.holders.erase(held_->Value());
        held_.reset();
    }
    std::optional<PeerId> FindHolder(const Hotkey& hotkey) override {
        for (FakeUlmora* other : all_)
            if (other != this && !other->ended && other->held_ && *other->held_ == hotkey)
                return static_cast<PeerId>(other->id_);
        return std::nullopt;
    }
    void WatchHolder(PeerId holder) override { watching = static_cast<int>(holder); }
    void StopWatching() override { watching.reset(); }
    void ShowNotice(const Text& text) override { notices.push_back(text); }

    bool Holds(const Hotkey& hotkey) const { return held_ && *held_ == hotkey; }

    std::optional<int> watching;
    std::vector<Text> notices;
    int registers = 0;
    bool ended = false;

private:
    FakeSystem& system_;
    int id_;
    std::vector<FakeUlmora*>& all_;
    std::optional<Hotkey> held_;
};

// Several Ulmoras on one fake system; number i is all[i - 1].
struct Session {
    explicit Session(int count) {
        for (int i = 1; i <= count; ++i) platforms.push_back(std::make_unique<FakeUlmora>(system, i, all));
        for (auto& p : platforms) {
            all.push_back(p.get());
            holds.push_back(std::make_unique<HotkeyHold>(*p));
        }
    }
    FakeUlmora& P(int i) { return *platforms[i - 1]; }
    HotkeyHold& H(int i) { return *holds[i - 1]; }
    // Ulmora i ends: it lets go of its key, and those watching it hear of it, in turn.
    void End(int i) {
        H(i).End();
        P(i).ended = true;
        for (int j = 1; j <= static_cast<int>(platforms.size()); ++j)
            if (!P(j).ended && P(j).watching == i) H(j).HolderEnded();
    }

    FakeSystem system;
    std::vector<FakeUlmora*> all;
    std::vector<std::unique_ptr<FakeUlmora>> platforms;
    std::vector<std::unique_ptr<HotkeyHold>> holds;
};

TEST(HotkeyHold, TheFirstUlmora_ShouldHoldTheKey_TheNextOnesWatchIt_NoNotice) {
    Session s(3);
    for (int i = 1; i <= 3; ++i) s.H(i).Begin(kDefaultHotkey);
    EXPECT_TRUE(s.H(1).Holding());
    EXPECT_TRUE(s.P(1).Holds(kDefaultHotkey));
    for (int i = 2; i <= 3; ++i) {
        EXPECT_FALSE(s.H(i).Holding());
        EXPECT_EQ(s.P(i).watching, 1);
        EXPECT_TRUE(s.P(i).notices.empty());
    }
}

TEST(HotkeyHold, WhenTheHolderEnds_ShouldAnotherTakeItOver_AndTheRestWatchTheNewHolder) {
    Session s(3);
    for (int i = 1; i <= 3; ++i) s.H(i).Begin(kDefaultHotkey);
    s.End(1);
    // Ulmora 2 heard first and took it; 3 found it held and watches 2.
    EXPECT_TRUE(s.H(2).Holding());
    EXPECT_TRUE(s.P(2).Holds(kDefaultHotkey));
    EXPECT_FALSE(s.H(3).Holding());
    EXPECT_EQ(s.P(3).watching, 2);
    s.End(2);
    EXPECT_TRUE(s.H(3).Holding());
    EXPECT_FALSE(s.P(3).watching);
    for (int i = 2; i <= 3; ++i) EXPECT_TRUE(s.P(i).notices.empty()) << i;
}

TEST(HotkeyHold, AKeyAnotherProgramHolds_ShouldBeSaidOnce_AndNoneMeansNothingTaken) {
    Session s(1);
    s.system.holders[kDefaultHotkey.Value()] = -1;  // another program
    s.H(1).Begin(kDefaultHotkey);
    EXPECT_FALSE(s.H(1).Holding());
    ASSERT_EQ(s.P(1).notices.size(), 1u);
    EXPECT_EQ(s.P(1).notices[0], HotkeyTakenNotice(kDefaultHotkey));
    s.H(1).HolderEnded();  // a late word about a holder: no second notice
    s.H(1).Changed(kDefaultHotkey);
    EXPECT_EQ(s.P(1).notices.size(), 1u);

    Session none(1);
    none.H(1).Begin(Hotkey{});
    EXPECT_EQ(none.P(1).registers, 0);
    EXPECT_TRUE(none.P(1).notices.empty());
}

TEST(HotkeyHold, ChoosingAKey_ShouldTakeItFromTheOldHolder_OrRefuseOneAnotherProgramHolds) {
    Session s(2);
    s.H(1).Begin(kDefaultHotkey);
    s.H(2).Begin(kDefaultHotkey);
    const Hotkey ctrlAltA{kLetterA, kHotkeyControl | kHotkeyAlt};
    const Hotkey taken{0x42, kHotkeyControl};
    s.system.holders[taken.Value()] = -1;

    // Chosen in Ulmora 2, which did not hold the old key: refused, and nothing changes.
    EXPECT_FALSE(s.H(2).Choose(taken));
    EXPECT_TRUE(s.P(1).Holds(kDefaultHotkey));
    EXPECT_EQ(s.P(2).watching, 1);
    EXPECT_EQ(s.H(2).Current(), kDefaultHotkey);

    // A free one: Ulmora 2 holds it; the old holder hears of it, lets the old key go and watches 2.
    EXPECT_TRUE(s.H(2).Choose(ctrlAltA));
    EXPECT_TRUE(s.P(2).Holds(ctrlAltA));
    EXPECT_FALSE(s.P(2).watching);
    s.H(1).Changed(ctrlAltA);
    EXPECT_FALSE(s.H(1).Holding());
    EXPECT_EQ(s.system.holders.count(kDefaultHotkey.Value()), 0u);
    EXPECT_EQ(s.P(1).watching, 2);

    // The same key again, and the key held by another Ulmora: accepted without a change.
    EXPECT_TRUE(s.H(2).Choose(ctrlAltA));
    EXPECT_TRUE(s.H(1).Choose(ctrlAltA));
    EXPECT_TRUE(s.P(2).Holds(ctrlAltA));

    // None: the holder lets go, the others drop their watch.
    EXPECT_TRUE(s.H(2).Choose(Hotkey{}));
    s.H(1).Changed(Hotkey{});
    EXPECT_EQ(s.system.holders.size(), 1u);  // the other program's key alone
    EXPECT_FALSE(s.P(1).watching);
    EXPECT_FALSE(s.H(1).Holding());
}

TEST(HotkeyHold, AKeyChosenInPlaceOfTheOneHeld_ShouldKeepTheOldOneWhenRefused) {
    Session s(1);
    s.H(1).Begin(kDefaultHotkey);
    const Hotkey taken{0x42, kHotkeyControl};
    s.system.holders[taken.Value()] = -1;
    EXPECT_FALSE(s.H(1).Choose(taken));
    EXPECT_TRUE(s.H(1).Holding());
    EXPECT_TRUE(s.P(1).Holds(kDefaultHotkey));
    const Hotkey f9{0x78, 0};
    EXPECT_TRUE(s.H(1).Choose(f9));
    EXPECT_TRUE(s.P(1).Holds(f9));
    EXPECT_EQ(s.system.holders.count(kDefaultHotkey.Value()), 0u);
}

}  // namespace
}  // namespace ulmora

#include <gtest/gtest.h>

#include <vector>

#include "delivery/key_events.h"
#include "tests/unit/key_fakes.h"

namespace ulmora {

namespace {

// The layout tests below plan the keys of every character (模拟按键); the deliveries are compared
// with each other in their own table.
Events Plan(TextView keys, const FakeLayout& layout, Delivery delivery = Delivery::SimulateKeys) {
    return PlanKeyEvents(KeyActionsFor(keys), layout, delivery);
}


TEST(PlanDelivery, ShouldSendPlainCharactersAsTheDeliverySays_AndKeysAlwaysAsKeys) {
    using Steps = std::vector<DeliveryStep>;
    struct Case {
        const char* line;
        Delivery delivery;
        bool capsLock;
        Steps expected;
    };
    const Case cases[] = {
        // Plain ASCII: Unicode units (an input method leaves them alone), keys, or one paste.
        {"aA1 ", Delivery::TypeCharacters, false,
         {KeysStep({UniDown('a'), UniUp('a'), UniDown('A'), UniUp('A'), UniDown('1'), UniUp('1'), UniDown(' '), UniUp(' ')})}},
        {"aA1 ", Delivery::SimulateKeys, false,
         {KeysStep({Down('A'), Up('A'), Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift), Down('1'), Up('1'), Down(0x20), Up(0x20)})}},
        {"aA1 ", Delivery::Paste, false, {PasteStep(u"aA1 ")}},
        // Caps Lock changes no plain character typed as itself; it still does for layout keys.
        {"aA", Delivery::TypeCharacters, true, {KeysStep({UniDown('a'), UniUp('a'), UniDown('A'), UniUp('A')})}},
        {"aA", Delivery::SimulateKeys, true,
         {KeysStep({Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift), Down('A'), Up('A')})}},
        // Characters held with a modifier are shortcuts: keys in every delivery.
        {"+a^c", Delivery::TypeCharacters, false,
         {KeysStep({Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift), Down(vk::Control), Down('C'), Up('C'), Up(vk::Control)})}},
        {"+a^c", Delivery::Paste, false,
         {KeysStep({Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift), Down(vk::Control), Down('C'), Up('C'), Up(vk::Control)})}},
        {"+(ab)", Delivery::TypeCharacters, false,
         {KeysStep({Down(vk::Shift), Down('A'), Up('A'), Down('B'), Up('B'), Up(vk::Shift)})}},
        // A modified character the layout lacks goes as itself with its modifier held.
        {"^中", Delivery::TypeCharacters, false, {KeysStep({Down(vk::Control), UniDown(u'中'), UniUp(u'中'), Up(vk::Control)})}},
        {"^中", Delivery::Paste, false, {KeysStep({Down(vk::Control), UniDown(u'中'), UniUp(u'中'), Up(vk::Control)})}},
        // Chinese and a surrogate pair; repeats; named keys and ~ between runs of text.
        {"中😀", Delivery::TypeCharacters, false,
         {KeysStep({UniDown(u'中'), UniUp(u'中'), UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00)})}},
        {"中😀{a 3}", Delivery::Paste, false, {PasteStep(u"中😀aaa")}},
        {"x{TAB}y~", Delivery::TypeCharacters, false,
         {KeysStep({UniDown('x'), UniUp('x'), Down(vk::Tab), Up(vk::Tab), UniDown('y'), UniUp('y'), Down(vk::Return), Up(vk::Return)})}},
        {"x{TAB}y~", Delivery::Paste, false,
         {PasteStep(u"x"), KeysStep({Down(vk::Tab), Up(vk::Tab)}), PasteStep(u"y"), KeysStep({Down(vk::Return), Up(vk::Return)})}},
        // A lock key toggled by the line is put back after the text that follows it.
        {"{CAPSLOCK}ab", Delivery::Paste, false,
         {KeysStep({Down(vk::Capital), Up(vk::Capital)}), PasteStep(u"ab"), KeysStep({Down(vk::Capital), Up(vk::Capital)})}},
        {"{CAPSLOCK}ab", Delivery::TypeCharacters, false,
         {KeysStep({Down(vk::Capital), Up(vk::Capital), UniDown('a'), UniUp('a'), UniDown('b'), UniUp('b'), Down(vk::Capital), Up(vk::Capital)})}},
        {"", Delivery::Paste, false, {}},
    };
    for (const Case& c : cases) {
        Text line;
        for (std::size_t i = 0; c.line[i] != 0;) {  // UTF-8 to UTF-16, enough for these lines
            const auto b = static_cast<unsigned char>(c.line[i]);
            const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? b : b & (0x3F >> (n - 1));
            for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(c.line[i + k]) & 0x3F);
            line += Utf16Of(cp);
            i += static_cast<std::size_t>(n);
        }
        SCOPED_TRACE(std::string(c.line) + " delivery " + std::to_string(static_cast<int>(c.delivery)));
        FakeLayout layout;
        layout.capsLockOn = c.capsLock;
        EXPECT_EQ(PlanDelivery(KeyActionsFor(line), layout, c.delivery), c.expected);
        if (c.delivery != Delivery::Paste) {
            const Events all = c.expected.empty() ? Events{} : c.expected.front().keys;
            EXPECT_EQ(Plan(line, layout, c.delivery), all);
        }
    }
}

TEST(DeliveryFromStored, ShouldReadTheStoredName_AndFallBackToTypingCharacters) {
    EXPECT_EQ(DeliveryFromStored(std::nullopt), Delivery::TypeCharacters);
    for (Delivery d : {Delivery::TypeCharacters, Delivery::SimulateKeys, Delivery::Paste, Delivery::Background}) {
        EXPECT_EQ(DeliveryFromStored(Text(StoredNameOf(d))), d);
    }
    EXPECT_EQ(StoredNameOf(Delivery::Background), u"Background");
    for (const Text& other : {Text(u""), Text(u"paste"), Text(u"Paste "), Text(u"2"), Text(u"Paste\0x", 7)}) {
        EXPECT_EQ(DeliveryFromStored(other), Delivery::TypeCharacters) << std::string(other.begin(), other.end());
    }
    EXPECT_NE(StoredNameOf(Delivery::Paste), StoredNameOf(Delivery::SimulateKeys));
}

TEST(PlanKeyEvents, ShouldPressTheShiftStateTheLayoutNeeds) {
    const FakeLayout layout;
    EXPECT_EQ(Plan(u"aA!", layout), (Events{
        Down('A'), Up('A'),
        Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift),
        Down(vk::Shift), Down('1'), Up('1'), Up(vk::Shift),
    }));
    // AltGr characters: Ctrl and Alt together.
    EXPECT_EQ(Plan(u"€", layout), (Events{
        Down(vk::Control), Down(vk::Menu), Down('E'), Up('E'), Up(vk::Menu), Up(vk::Control),
    }));
    EXPECT_TRUE(Plan(u"", layout).empty());
}

TEST(PlanKeyEvents, ShouldInvertShiftForLettersOnly_WhenCapsLockIsOn) {
    FakeLayout layout;
    layout.capsLockOn = true;
    EXPECT_EQ(Plan(u"aA1!", layout), (Events{
        Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift),
        Down('A'), Up('A'),
        Down('1'), Up('1'),
        Down(vk::Shift), Down('1'), Up('1'), Up(vk::Shift),
    }));
}

TEST(PlanKeyEvents, ShouldTypeCharactersTheLayoutLacks_AsUnicodeUnits) {
    const FakeLayout layout;
    EXPECT_EQ(Plan(u"中，", layout), (Events{UniDown(u'中'), UniUp(u'中'), UniDown(u'，'), UniUp(u'，')}));
    // An emoji is a surrogate pair; both units go out, high first.
    EXPECT_EQ(Plan(u"😀", layout), (Events{UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00)}));
    EXPECT_EQ(Plan(u"{😀 2}", layout), (Events{
        UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00),
        UniDown(0xD83D), UniUp(0xD83D), UniDown(0xDE00), UniUp(0xDE00),
    }));
    EXPECT_EQ(Plan(Text{char16_t(0xDC00)}, layout), (Events{UniDown(0xDC00), UniUp(0xDC00)}));
}

TEST(PlanKeyEvents, ShouldReleaseModifiersAfterTheirKeyOrGroup) {
    const FakeLayout layout;
    EXPECT_EQ(Plan(u"^ca", layout), (Events{
        Down(vk::Control), Down('C'), Up('C'), Up(vk::Control),
        Down('A'), Up('A'),
    }));
    // The group holds Shift across both keys.
    EXPECT_EQ(Plan(u"+(ec)x", layout), (Events{
        Down(vk::Shift), Down('E'), Up('E'), Down('C'), Up('C'), Up(vk::Shift),
        Down('X'), Up('X'),
    }));
    // Inside a Ctrl group a capital adds Shift for itself only.
    EXPECT_EQ(Plan(u"^(aBc)", layout), (Events{
        Down(vk::Control), Down('A'), Up('A'),
        Down(vk::Shift), Down('B'), Up('B'), Up(vk::Shift),
        Down('C'), Up('C'), Up(vk::Control),
    }));
    // Adjacent groups are separate presses of their modifier.
    EXPECT_EQ(Plan(u"%(a)%(b)", layout), (Events{
        Down(vk::Menu), Down('A'), Up('A'), Up(vk::Menu),
        Down(vk::Menu), Down('B'), Up('B'), Up(vk::Menu),
    }));
    // A modifier on a character outside the layout is still pressed and released.
    EXPECT_EQ(Plan(u"^中", layout), (Events{Down(vk::Control), UniDown(u'中'), UniUp(u'中'), Up(vk::Control)}));
}

TEST(PlanKeyEvents, ShouldRepeatTheKeyUnderOnePressOfItsModifiers) {
    const FakeLayout layout;
    EXPECT_EQ(Plan(u"+{LEFT 2}{a 3}", layout), (Events{
        Down(vk::Shift), ExtDown(vk::Left), ExtUp(vk::Left), ExtDown(vk::Left), ExtUp(vk::Left), Up(vk::Shift),
        Down('A'), Up('A'), Down('A'), Up('A'), Down('A'), Up('A'),
    }));
}

TEST(PlanKeyEvents, ShouldPutTheLockKeysBack_WhenTheStringToggledThem) {
    FakeLayout layout;
    // After {CAPSLOCK} the letter still comes out lower case, and the lock goes back off at the end.
    EXPECT_EQ(Plan(u"{CAPSLOCK}a", layout), (Events{
        Down(vk::Capital), Up(vk::Capital),
        Down(vk::Shift), Down('A'), Up('A'), Up(vk::Shift),
        Down(vk::Capital), Up(vk::Capital),
    }));
    EXPECT_EQ(Plan(u"{CAPSLOCK 2}", layout), (Events{
        Down(vk::Capital), Up(vk::Capital), Down(vk::Capital), Up(vk::Capital),
    }));
    layout.capsLockOn = true;
    EXPECT_EQ(Plan(u"{CAPSLOCK}a", layout), (Events{
        Down(vk::Capital), Up(vk::Capital), Down('A'), Up('A'), Down(vk::Capital), Up(vk::Capital),
    }));
    EXPECT_EQ(Plan(u"{NUMLOCK}{SCROLLLOCK 3}", layout), (Events{
        ExtDown(vk::NumLock), ExtUp(vk::NumLock),
        Down(vk::Scroll), Up(vk::Scroll), Down(vk::Scroll), Up(vk::Scroll), Down(vk::Scroll), Up(vk::Scroll),
        ExtDown(vk::NumLock), ExtUp(vk::NumLock), Down(vk::Scroll), Up(vk::Scroll),
    }));
}

TEST(PlanKeyEvents, ShouldSendEnter_ForTheEnterString) {
    const FakeLayout layout;
    EXPECT_EQ(Plan(u"{Enter}", layout), (Events{Down(vk::Return), Up(vk::Return)}));
    EXPECT_EQ(Plan(u"~", layout), (Events{Down(vk::Return), Up(vk::Return)}));
}

// The virtual-key codes and E0 flags of the Windows keyboard, written out once more from the
// Windows key-code table so that a slip in either place shows.
TEST(ReleasesFor, ShouldReleaseWhatAPartlySentStringLeftPressed_LastPressedFirst) {
    const FakeLayout layout;
    const Events events = Plan(u"+(AB)c", layout);  // Shift held across the group
    // Cut after the first key of the group: Shift and A are down, A's release not sent yet.
    const Events sent(events.begin(), events.begin() + 2);
    EXPECT_EQ(ReleasesFor(sent), (Events{Up('A'), Up(0x10)}));
    // The whole string leaves nothing pressed; Unicode units are never held.
    EXPECT_TRUE(ReleasesFor(events).empty());
    EXPECT_TRUE(ReleasesFor(Events{UniDown(u'中')}).empty());
}

TEST(SendEvents, ShouldSendALineInOneCall_AndALongerOneInPiecesWhileItsWindowIsInFront) {
    const FakeLayout layout;
    struct Case {
        const char* name;
        std::size_t characters;
        int piecesInFront;   // the window stays in front for this many pieces (-1: always)
        bool sendWorks;
        bool result;
        std::size_t calls;   // calls to send, the releases included
    };
    for (const Case& c : std::vector<Case>{
             {"a line of up to one call", kEventsInOneCall / 2, -1, true, true, 1},
             {"a longer line, window in front", kEventsInOneCall, -1, true, true, 2 * kEventsInOneCall / kEventsPerPiece},
             {"the user went elsewhere after two pieces", kEventsInOneCall, 2, true, false, 2},
             {"a piece that failed", kEventsInOneCall, -1, false, false, 1},
             {"a one-call line that failed", 3, -1, false, false, 1},
         }) {
        SCOPED_TRACE(c.name);
        const Events events = Plan(std::u16string(c.characters, u'a'), layout);
        std::vector<Events> calls;
        int checks = 0;
        const bool result = SendEvents(
            events,
            [&](std::span<const KeyEvent> piece) {
                calls.emplace_back(piece.begin(), piece.end());
                return c.sendWorks;
            },
            [&] { return c.piecesInFront < 0 || checks++ < c.piecesInFront; });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(calls.size(), c.calls);
        Events sent;
        for (const Events& call : calls) sent.insert(sent.end(), call.begin(), call.end());
        if (c.result) {
            EXPECT_EQ(sent, events);
        }
        if (c.piecesInFront == 2) {
            EXPECT_EQ(sent.size(), 2 * kEventsPerPiece);
        }
    }
}

TEST(SendEvents, ShouldLetGoOfHeldKeys_WhenALongLineStopsPartWay) {
    const FakeLayout layout;
    // Shift is held across the whole group, so a stop anywhere inside leaves it pressed.
    const Events events = Plan(u"+(" + std::u16string(3000, u'a') + u")", layout);
    std::vector<Events> calls;
    int checks = 0;
    EXPECT_FALSE(SendEvents(
        events,
        [&](std::span<const KeyEvent> piece) {
            calls.emplace_back(piece.begin(), piece.end());
            return true;
        },
        [&] { return checks++ < 3; }));
    // Three pieces of 256 events: Shift, then 383 whole presses of A and one more A down.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls.back(), (Events{Up('A'), Up(0x10)}));
}

TEST(PiecewiseTyping, ShouldTypeWhatIsAppendedAfterTheLine_AndDropItWhenStopped) {
    const FakeLayout layout;
    const Events line = Plan(std::u16string(3000, u'a'), layout);
    const Events enter = Plan(u"{Enter}", layout);
    Events sent;
    const SendKeyEvents send = [&](std::span<const KeyEvent> piece) {
        sent.insert(sent.end(), piece.begin(), piece.end());
        return true;
    };
    const auto inFront = [] { return true; };

    PiecewiseTyping whole(line);
    whole.Append(enter);
    while (whole.Step(send, inFront) == PiecewiseTyping::State::Typing) {
    }
    EXPECT_EQ(whole.state(), PiecewiseTyping::State::Done);
    Events expected = line;
    expected.insert(expected.end(), enter.begin(), enter.end());
    EXPECT_EQ(sent, expected);

    sent.clear();
    PiecewiseTyping stopped(Plan(u"+(" + std::u16string(3000, u'a') + u")", layout));
    stopped.Append(enter);
    stopped.Step(send, inFront);
    stopped.Stop(send);
    stopped.Append(enter);  // a tick's Enter after the stop goes nowhere
    EXPECT_EQ(stopped.Step(send, inFront), PiecewiseTyping::State::Stopped);
    ASSERT_EQ(sent.size(), kEventsPerPiece + 2);
    EXPECT_EQ(Events(sent.end() - 2, sent.end()), (Events{Up('A'), Up(0x10)}));
}

TEST(VirtualKeyOf, ShouldGiveTheStandardCodeAndExtendedFlag_ForEveryNamedKey) {
    struct Row {
        NamedKey key;
        int code;
        bool extended;
    };
    const std::vector<Row> rows = {
        {NamedKey::Backspace, 0x08, false}, {NamedKey::Break, 0x03, true}, {NamedKey::CapsLock, 0x14, false},
        {NamedKey::Clear, 0x0C, false}, {NamedKey::Delete, 0x2E, true}, {NamedKey::Down, 0x28, true},
        {NamedKey::End, 0x23, true}, {NamedKey::Enter, 0x0D, false}, {NamedKey::Escape, 0x1B, false},
        {NamedKey::Help, 0x2F, false}, {NamedKey::Home, 0x24, true}, {NamedKey::Insert, 0x2D, true},
        {NamedKey::Left, 0x25, true}, {NamedKey::NumLock, 0x90, true}, {NamedKey::PageDown, 0x22, true},
        {NamedKey::PageUp, 0x21, true}, {NamedKey::PrintScreen, 0x2C, true}, {NamedKey::Right, 0x27, true},
        {NamedKey::ScrollLock, 0x91, false}, {NamedKey::Tab, 0x09, false}, {NamedKey::Up, 0x26, true},
        {NamedKey::F1, 0x70, false}, {NamedKey::F2, 0x71, false}, {NamedKey::F3, 0x72, false},
        {NamedKey::F4, 0x73, false}, {NamedKey::F5, 0x74, false}, {NamedKey::F6, 0x75, false},
        {NamedKey::F7, 0x76, false}, {NamedKey::F8, 0x77, false}, {NamedKey::F9, 0x78, false},
        {NamedKey::F10, 0x79, false}, {NamedKey::F11, 0x7A, false}, {NamedKey::F12, 0x7B, false},
        {NamedKey::F13, 0x7C, false}, {NamedKey::F14, 0x7D, false}, {NamedKey::F15, 0x7E, false},
        {NamedKey::F16, 0x7F, false}, {NamedKey::Add, 0x6B, false}, {NamedKey::Subtract, 0x6D, false},
        {NamedKey::Multiply, 0x6A, false}, {NamedKey::Divide, 0x6F, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(VirtualKeyOf(row.key), row.code) << "key " << static_cast<int>(row.key);
        EXPECT_EQ(IsExtendedKey(VirtualKeyOf(row.key)), row.extended) << "key " << static_cast<int>(row.key);
    }
    // Modifiers and letters are not extended keys.
    EXPECT_FALSE(IsExtendedKey(vk::Shift));
    EXPECT_FALSE(IsExtendedKey('A'));
}

}  // namespace
}  // namespace ulmora

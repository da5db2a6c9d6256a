/*
 * Pins down the key-string grammar with tables: well-formed strings with the exact actions
 * expected, key names, and strings that must be refused. ParseKeyString yields a list of KeyAction
 * or nothing, LiteralKeyActions turns text into plain characters without reading any syntax, and
 * KeyActionsFor uses the second when the first refuses. The helpers build expected actions from
 * text, turn actions back into text, and make the failing input printable.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "delivery/key_string.h"

namespace ulmora {

// Readable failure messages: a('x'), key 7 ^+ x3 g1 ...
void PrintTo(const KeyAction& a, std::ostream* os) {
    // Characters are shown as a hexadecimal code point, named keys by the number of their enum
    // value.
    if (a.kind == KeyAction::Kind::Character) {
        *os << "char U+" << std::hex << static_cast<unsigned long>(a.character) << std::dec;
    } else {
        *os << "key " << static_cast<int>(a.key);
    }
    // The signs come out in the fixed order + ^ %, whatever order the key string had.
    if (a.modifiers != 0) {
        *os << ' ' << ((a.modifiers & kShift) ? "+" : "") << ((a.modifiers & kCtrl) ? "^" : "")
            << ((a.modifiers & kAlt) ? "%" : "");
    }
    // One press outside a group is the ordinary case and stays unprinted: {a 3} ends in x3, and
    // the b of +(a)+(b) ends in g2.
    if (a.repeat != 1) *os << " x" << a.repeat;
    if (a.group != 0) *os << " g" << a.group;
}

namespace {

using A = KeyAction;
using K = NamedKey;

// Keeps printable ASCII and spells out other units as numbers, so lone surrogates and control
// characters can still be told apart in a failure message. It works unit by unit, so 😀 shows as
// two entries.
std::string Show(TextView s) {
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "<U+" + std::to_string(static_cast<unsigned>(c)) + ">";
        }
    }
    return out;
}

// Makes one action per UTF-16 unit, so it suits only text without surrogate pairs; 😀 would become
// two actions, which is why the tables spell it as A::Char(0x1F600).
std::vector<A> Chars(TextView s) {
    std::vector<A> out;
    for (char16_t c : s) out.push_back(A::Char(c));
    return out;
}

// Encodes the characters back to UTF-16 for a round-trip check. Modifiers, repeats and groups are
// ignored here, so a caller has to check those separately.
Text CharactersOf(const std::vector<A>& actions) {
    Text out;
    for (const A& a : actions) out += Utf16Of(a.character);
    return out;
}

struct Accepted {
    Text keys;
    std::vector<A> actions;
};

TEST(ParseKeyString, ShouldGiveTheseActions_ForWellFormedStrings) {
    // Built from units because a string literal cannot hold half a pair. The parser must keep the
    // half as its own character and not swallow the 'a' after it.
    const Text loneHigh{char16_t(0xD83D), u'a'};
    // The numbers after the character or key are modifiers, repeat and group. In ^(a+b)c, Ctrl
    // reaches a and b, + adds Shift to b alone, and c is plain again. Groups are numbered from 1
    // within a string. In {  3} the first space is the character and the second separates the
    // count.
    const std::vector<Accepted> cases = {
        {u"", {}},
        {u"abc", Chars(u"abc")},
        {u"a b", Chars(u"a b")},
        {u"你好，世界！", Chars(u"你好，世界！")},
        {u"😀x", {A::Char(0x1F600), A::Char(u'x')}},
        {loneHigh, {A::Char(0xD83D), A::Char(u'a')}},
        {u"[x]", Chars(u"[x]")},
        {u"{Enter}", {A::Key(K::Enter)}},
        {u"~", {A::Key(K::Enter)}},
        {u"{ENTER}{enter}{eNtEr}", {A::Key(K::Enter), A::Key(K::Enter), A::Key(K::Enter)}},
        {u"hi~", {A::Char(u'h'), A::Char(u'i'), A::Key(K::Enter)}},
        // Modifiers apply to the next key only.
        {u"+ab", {A::Char(u'a', kShift), A::Char(u'b')}},
        {u"^+{END}", {A::Key(K::End, kShift | kCtrl)}},
        {u"%{F4}", {A::Key(K::F4, kAlt)}},
        {u"+^%x", {A::Char(u'x', kShift | kCtrl | kAlt)}},
        {u"+~", {A::Key(K::Enter, kShift)}},
        {u"^中", {A::Char(u'中', kCtrl)}},
        // Groups: the group's modifiers reach every key inside.
        {u"+(ec)", {A::Char(u'e', kShift, 1, 1), A::Char(u'c', kShift, 1, 1)}},
        {u"(ab)", {A::Char(u'a', 0, 1, 1), A::Char(u'b', 0, 1, 1)}},
        {u"+(a)+(b)", {A::Char(u'a', kShift, 1, 1), A::Char(u'b', kShift, 1, 2)}},
        {u"^(a+b)c", {A::Char(u'a', kCtrl, 1, 1), A::Char(u'b', kCtrl | kShift, 1, 1), A::Char(u'c')}},
        {u"%(~{TAB 2})", {A::Key(K::Enter, kAlt, 1, 1), A::Key(K::Tab, kAlt, 2, 1)}},
        // A brace around one character types that character.
        {u"{+}{^}{%}{~}{(}{)}{{}{}}{[}{]}", Chars(u"+^%~(){}[]")},
        {u"{a}{ }{中}", Chars(u"a 中")},
        {u"{😀}", {A::Char(0x1F600)}},
        {u"100{%}", Chars(u"100%")},
        // Repeats.
        {u"{a 3}", {A::Char(u'a', 0, 3)}},
        {u"{a 03}", {A::Char(u'a', 0, 3)}},
        {u"{a 1000}", {A::Char(u'a', 0, 1000)}},
        {u"{LEFT 2}", {A::Key(K::Left, 0, 2)}},
        {u"{} 2}", {A::Char(u'}', 0, 2)}},
        {u"{{ 2}", {A::Char(u'{', 0, 2)}},
        {u"{  3}", {A::Char(u' ', 0, 3)}},
        {u"{中 2}", {A::Char(u'中', 0, 2)}},
        {u"{😀 2}", {A::Char(0x1F600, 0, 2)}},
        {u"+{a 2}", {A::Char(u'a', kShift, 2)}},
    };
    for (const Accepted& c : cases) {
        const std::optional<std::vector<A>> parsed = ParseKeyString(c.keys);
        // Ends the test here on a refusal, since reading an empty optional below would be
        // undefined.
        ASSERT_TRUE(parsed.has_value()) << Show(c.keys);
        EXPECT_EQ(*parsed, c.actions) << Show(c.keys);
    }
}

TEST(ParseKeyString, ShouldKnowEveryKeyName_InAnyCase) {
    // Several spellings may lead to one key, as BACKSPACE, BS and bksp do. F1, F9, F10 and F16
    // cover both ends of the range and the step from one digit to two.
    const std::vector<std::pair<Text, K>> names = {
        {u"BACKSPACE", K::Backspace}, {u"BS", K::Backspace}, {u"bksp", K::Backspace},
        {u"BREAK", K::Break}, {u"CAPSLOCK", K::CapsLock}, {u"CLEAR", K::Clear},
        {u"DELETE", K::Delete}, {u"Del", K::Delete}, {u"DOWN", K::Down}, {u"END", K::End},
        {u"ENTER", K::Enter}, {u"ESC", K::Escape}, {u"escape", K::Escape}, {u"HELP", K::Help},
        {u"HOME", K::Home}, {u"INSERT", K::Insert}, {u"INS", K::Insert}, {u"LEFT", K::Left},
        {u"NUMLOCK", K::NumLock}, {u"PGDN", K::PageDown}, {u"PgUp", K::PageUp},
        {u"PRTSC", K::PrintScreen}, {u"RIGHT", K::Right}, {u"ScrollLock", K::ScrollLock},
        {u"TAB", K::Tab}, {u"UP", K::Up}, {u"F1", K::F1}, {u"f9", K::F9}, {u"F10", K::F10},
        {u"F16", K::F16}, {u"ADD", K::Add}, {u"SUBTRACT", K::Subtract},
        {u"MULTIPLY", K::Multiply}, {u"divide", K::Divide},
    };
    for (const auto& [name, key] : names) {
        const Text keys = u"{" + name + u"}";
        const std::optional<std::vector<A>> parsed = ParseKeyString(keys);
        ASSERT_TRUE(parsed.has_value()) << Show(keys);
        EXPECT_EQ(*parsed, std::vector<A>{A::Key(key)}) << Show(keys);
    }
}

TEST(ParseKeyString, ShouldSayMalformed_ForBrokenStrings) {
    // One bad part refuses the whole string, even after a good start as in {Enter}{. Groups do not
    // nest, so ((a)) fails although its parentheses match. Counts run from 1 to 1000, and the
    // twenty-digit one is too big for 64 bits, so it must be refused and not wrap round. A leading
    // zero is fine in the count {a 03} but not in the name {F01}. A modifier may not be repeated
    // before one key, even with another between, as in +^+a.
    const std::vector<Text> rejected = {
        // braces
        u"{", u"}", u"a}", u"{a", u"{Enter", u"{}", u"{}x", u"{Enter}{",
        // parentheses, groups
        u"(", u")", u"a)b", u"(ab", u"()", u"+()", u"((a))", u"(a(b))", u"(a(b)",
        // unknown names
        u"{FOO}", u"{ab}", u"{F0}", u"{F17}", u"{F01}", u"{中文}", u"{ENTER }", u"{a  3}",
        // repeat counts
        u"{a 0}", u"{a 1001}", u"{a 999999999}", u"{a 99999999999999999999}", u"{a -1}", u"{a +2}",
        u"{a 2x}", u"{a }", u"{ENTER 3 }",
        // modifiers
        u"++a", u"^^a", u"%%a", u"+^+a", u"100%", u"a+", u"^", u"(a+)", u"+)", u"+}",
    };
    for (const Text& keys : rejected) {
        EXPECT_FALSE(ParseKeyString(keys).has_value()) << Show(keys);
    }
}

TEST(LiteralKeyActions, ShouldTypeEveryCharacterAsItself_KeepingSurrogatePairsTogether) {
    EXPECT_EQ(LiteralKeyActions(u"a+😀{"), (std::vector<A>{A::Char(u'a'), A::Char(u'+'), A::Char(0x1F600), A::Char(u'{')}));

    const std::vector<Text> texts = {
        u"",
        u"100% 好",
        u"{a 999999999}",
        u"((😀))~",
        Text{char16_t(0xDE00), char16_t(0xD83D)},  // low before high: two lone surrogates
        Text{u'x', char16_t(0xD83D)},              // high surrogate at the end
    };
    for (const Text& text : texts) {
        const std::vector<A> literal = LiteralKeyActions(text);
        // Getting the same text back shows that no unit was lost, changed or reordered, lone
        // surrogates included.
        EXPECT_EQ(CharactersOf(literal), text) << Show(text);
        for (const A& a : literal) {
            // Comparing with a bare character catches a modifier, repeat or group that the round
            // trip would not see.
            EXPECT_EQ(a, A::Char(a.character)) << Show(text) << ": only plain characters";
        }
    }
    // A low half followed by a high half is not a pair, so the two must stay separate actions.
    EXPECT_EQ(LiteralKeyActions(Text{char16_t(0xDE00), char16_t(0xD83D)}).size(), 2u);
}

TEST(KeyActionsFor, ShouldTypeAMalformedLineLiterally_AndParseAWellFormedOne) {
    // The % has no key after it, so the string is malformed and its characters are typed as they
    // stand.
    EXPECT_EQ(KeyActionsFor(u"100%"), Chars(u"100%"));
    // One bad brace makes the whole line literal, not just the part from the brace on.
    EXPECT_EQ(KeyActionsFor(u"打折 {50%}"), LiteralKeyActions(u"打折 {50%}"));
    EXPECT_EQ(KeyActionsFor(u"(笑"), Chars(u"(笑"));
    EXPECT_EQ(KeyActionsFor(u"{Enter}"), std::vector<A>{A::Key(K::Enter)});
    EXPECT_EQ(KeyActionsFor(u"+a"), std::vector<A>{A::Char(u'a', kShift)});
}

}  // namespace
}  // namespace ulmora

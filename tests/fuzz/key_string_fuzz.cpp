// Any line from a content file, as UTF-16 units (little-endian byte pairs): it either parses or is
// typed literally, character for character, and the keys planned for it leave no key held down and
// no lock key toggled. Cut into messages at a limit the input's length picks, it types the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "delivery/key_events.h"
#include "delivery/key_string.h"
#include "delivery/message_cut.h"

namespace {

using namespace ulmora;

// Aborting is what libFuzzer counts as a crash, so it keeps the input; the message on stderr tells
// which rule broke.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "key string fuzz: %s\n", what);
        std::abort();
    }
}

// Looks at characters only, so modifiers and repeat counts go unnoticed here and need their own
// check.
Text CharactersOf(const std::vector<KeyAction>& actions) {
    Text out;
    for (const KeyAction& a : actions) out += Utf16Of(a.character);
    return out;
}

bool HasSyntax(TextView line) {
    return line.find_first_of(u"+^%~(){}") != TextView::npos;
}

// Letters, digits and a shifted "!"; everything else goes out as Unicode.
class AsciiLayout : public KeyboardLayout {
public:
    explicit AsciiLayout(bool capsLockOn) : capsLockOn_(capsLockOn) {}
    std::optional<KeyStroke> StrokeFor(char16_t u) const override {
        // A letter's virtual key is the ASCII code of its capital: 'a' is 97, less 32 gives 65,
        // the code of 'A'. Both cases therefore share one key and differ in Shift.
        if (u >= u'a' && u <= u'z') return KeyStroke{static_cast<std::uint8_t>(u - 32), 0, true};
        if (u >= u'A' && u <= u'Z') return KeyStroke{static_cast<std::uint8_t>(u), kShift, true};
        if (u >= u'0' && u <= u'9') return KeyStroke{static_cast<std::uint8_t>(u), 0, false};
        if (u == u'!') return KeyStroke{'1', kShift, false};
        return std::nullopt;
    }
    bool CapsLockOn() const override { return capsLockOn_; }

private:
    bool capsLockOn_;
};

// Replays the events as a keyboard would see them. Keys are tracked by kind as well as code, so
// virtual key 0x41 and the Unicode unit 0x0041 can be down together without clashing.
void CheckBalanced(const std::vector<KeyEvent>& events) {
    std::map<std::pair<KeyEvent::Kind, std::uint16_t>, int> down;
    int lockPresses[3] = {0, 0, 0};
    for (const KeyEvent& e : events) {
        // A key not seen before starts at 0, which means up, so a release that comes first fails.
        int& n = down[{e.kind, e.code}];
        if (e.keyUp) {
            Require(n == 1, "a key released that was not down");
            n = 0;
        } else {
            Require(n == 0, "a key pressed twice without a release");
            n = 1;
            if (e.kind == KeyEvent::Kind::VirtualKey) {
                if (e.code == vk::Capital) ++lockPresses[0];
                if (e.code == vk::NumLock) ++lockPresses[1];
                if (e.code == vk::Scroll) ++lockPresses[2];
            }
        }
        Require(e.kind == KeyEvent::Kind::VirtualKey || !e.extended, "a Unicode unit marked extended");
    }
    for (const auto& [key, n] : down) Require(n == 0, "a key left down at the end");
    // Each press flips a lock key, so only an even count, zero included, leaves it as it was
    // found.
    for (int presses : lockPresses) Require(presses % 2 == 0, "a lock key left toggled");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text line(size / 2, u'\0');
    for (std::size_t i = 0; i < line.size(); ++i) {
        line[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }

    const std::optional<std::vector<KeyAction>> parsed = ParseKeyString(line);
    const std::vector<KeyAction> actions = KeyActionsFor(line);
    if (!parsed) {
        Require(actions == LiteralKeyActions(line), "a malformed line not typed literally");
        Require(CharactersOf(actions) == line, "the literal form is not the line's characters");
        for (const KeyAction& a : actions) {
            Require(a == KeyAction::Char(a.character), "a literal character with modifiers or repeats");
        }
    } else {
        Require(actions == *parsed, "a well-formed line not typed as parsed");
        for (const KeyAction& a : actions) {
            Require(a.repeat >= 1 && a.repeat <= kMaxRepeat, "a repeat count out of bounds");
            Require(a.character <= 0x10FFFF, "a character beyond Unicode");
        }
        if (!HasSyntax(line)) Require(actions == LiteralKeyActions(line), "plain text not typed as itself");
    }

    std::vector<KeyAction> cut;
    std::uint32_t groups = 0;  // the groups of the messages before, numbered on as in the whole line
    const std::vector<Text> messages = CutIntoMessages(line, 1 + static_cast<std::uint32_t>(size % 29));
    for (const Text& message : messages) {
        std::uint32_t last = 0;
        for (KeyAction a : KeyActionsFor(message)) {
            if (a.group != 0) {
                last = a.group;
                a.group += groups;
            }
            cut.push_back(a);
        }
        groups += last;
    }
    Require(cut == actions, "the messages of a line type something else than the line");
    Require(messages.size() == 1 || std::all_of(messages.begin(), messages.end(), [](const Text& m) {
                return ParseKeyString(m).has_value();
            }), "a message of a cut line that reads differently alone");

    // An odd byte left over picks the Caps Lock state.
    const AsciiLayout layout(size % 2 != 0);
    for (Delivery delivery : {Delivery::TypeCharacters, Delivery::SimulateKeys, Delivery::Paste}) {
        std::vector<KeyEvent> all;
        for (const DeliveryStep& step : PlanDelivery(actions, layout, delivery)) {
            Require(step.paste.empty() || delivery == Delivery::Paste, "text to paste when typing");
            all.insert(all.end(), step.keys.begin(), step.keys.end());
        }
        CheckBalanced(all);
    }
    return 0;
}

/*
 * Turns key actions into key events and sends them. A Planner walks the actions once, tracking
 * which modifiers are down and how often lock keys were tapped, and builds steps that hold either
 * plain key events or a text with the Ctrl+V that pastes it. Sending works on finished events
 * through the caller's callbacks: a short list goes in one call, a longer one in pieces, with a
 * look at the front window before each. When piecewise sending is cut short, the keys still down
 * are worked out from the events sent and released.
 */
#include "delivery/key_events.h"

#include <algorithm>

#include <iterator>
#include <utility>

namespace ulmora {
namespace {

struct ModifierKey {
    Modifiers bit;
    std::uint8_t virtualKey;
};

// Pressed in this order, released in the reverse one.
constexpr ModifierKey kModifierKeys[] = {{kShift, vk::Shift}, {kCtrl, vk::Control}, {kAlt, vk::Menu}};

// Good for one plan: Take moves the steps out. Caps Lock is read from the layout once, at
// construction, and then followed through the planned taps.
class Planner {
public:
    Planner(const KeyboardLayout& layout, Delivery delivery)
        : layout_(layout), delivery_(delivery), capsLockOn_(layout.CapsLockOn()) {}

    void Plan(std::span<const KeyAction> actions) {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const KeyAction& action = actions[i];
            if (action.kind == KeyAction::Kind::Named) {
                PlanNamed(action);
            } else {
                PlanCharacter(action);
            }
            // A group keeps its modifiers down until its last key; the next key's own state is
            // adjusted from there.
            const bool groupGoesOn = action.group != 0 && i + 1 < actions.size() && actions[i + 1].group == action.group;
            if (!groupGoesOn) Hold(0);
        }
        Hold(0);
        // Leave the lock keys as they were found.
        if (capsToggles_ % 2 != 0) Tap(vk::Capital, 1);
        // Only an odd count has flipped the lock: three taps get a fourth, two get none.
        if (numToggles_ % 2 != 0) Tap(vk::NumLock, 1);
        if (scrollToggles_ % 2 != 0) Tap(vk::Scroll, 1);
        // Text at the very end has no later key to push it out.
        FlushPaste();
    }

    std::vector<DeliveryStep> Take() { return std::move(steps_); }

private:
    void PlanNamed(const KeyAction& action) {
        Hold(action.modifiers);
        const std::uint8_t key = VirtualKeyOf(action.key);
        Tap(key, action.repeat);
        if (key == vk::Capital) {
            // Caps Lock alone changes how later characters are planned, so its state is followed
            // as well as its taps counted.
            capsToggles_ += action.repeat;
            if (action.repeat % 2 != 0) capsLockOn_ = !capsLockOn_;
        } else if (key == vk::NumLock) {
            numToggles_ += action.repeat;
        } else if (key == vk::Scroll) {
            scrollToggles_ += action.repeat;
        }
    }

    void PlanCharacter(const KeyAction& action) {
        const char32_t c = action.character;
        const bool plain = action.modifiers == 0;
        if (plain && delivery_ == Delivery::Paste) {
            // Modifiers a group still has down go up before the text is gathered; with Shift held,
            // the paste would arrive as Ctrl+Shift+V.
            Hold(0);
            const Text units = Utf16Of(c);
            for (int r = 0; r < action.repeat; ++r) paste_ += units;
            return;
        }
        // A character held with a modifier is a shortcut (^c, +a): the program reads it as a key.
        const bool asKey = !plain || delivery_ == Delivery::SimulateKeys;
        // StrokeFor takes a single UTF-16 unit; U+1F600 needs two, so it skips the lookup.
        const bool singleUnit = c < 0x10000;
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (asKey && singleUnit && !surrogate) {
            if (const std::optional<KeyStroke> stroke = layout_.StrokeFor(static_cast<char16_t>(c))) {
                Modifiers needed = stroke->modifiers;
                // With Caps Lock on, a letter that needs no Shift gets one and a capital that
                // needs Shift loses it. The action's own modifiers are added afterwards, so a
                // Shift it asks for stays.
                if (capsLockOn_ && stroke->capsLockInverts) needed ^= kShift;
                Hold(static_cast<Modifiers>(action.modifiers | needed));
                Tap(stroke->virtualKey, action.repeat);
                return;
            }
        }
        // Typed as itself, unit by unit: a plain character when typing characters, or one the
        // layout lacks (Chinese, full-width punctuation, emoji, a lone surrogate).
        Hold(action.modifiers);
        const Text units = Utf16Of(c);
        // Each repeat types all units before the next begins, so a surrogate pair is never split:
        // high, low, high, low.
        for (int r = 0; r < action.repeat; ++r)
            for (char16_t unit : units) TypeUnit(unit);
    }

    // Moves the modifiers that are down to exactly `wanted`.
    void Hold(Modifiers wanted) {
        // Releases come before presses, and keys in both sets are not touched: from Shift+Ctrl to
        // Ctrl+Alt, Shift goes up, Alt goes down and Ctrl stays.
        for (auto it = std::rbegin(kModifierKeys); it != std::rend(kModifierKeys); ++it) {
            if ((held_ & it->bit) && !(wanted & it->bit)) Push(KeyEvent::Kind::VirtualKey, it->virtualKey, true);
        }
        for (const ModifierKey& m : kModifierKeys) {
            if (!(held_ & m.bit) && (wanted & m.bit)) Push(KeyEvent::Kind::VirtualKey, m.virtualKey, false);
        }
        held_ = wanted;
    }

    void Tap(std::uint8_t key, int times) {
        for (int r = 0; r < times; ++r) {
            Push(KeyEvent::Kind::VirtualKey, key, false);
            Push(KeyEvent::Kind::VirtualKey, key, true);
        }
    }

    void TypeUnit(char16_t unit) {
        Push(KeyEvent::Kind::Unicode, unit, false);
        Push(KeyEvent::Kind::Unicode, unit, true);
    }

    void Push(KeyEvent::Kind kind, std::uint16_t code, bool keyUp) {
        FlushPaste();  // keys after a run of text wait until it is pasted
        // Keys after a paste need a new step, or they would join the Ctrl+V events of the paste
        // step.
        if (steps_.empty() || !steps_.back().paste.empty()) steps_.emplace_back();
        KeyEvent e;
        e.kind = kind;
        e.code = code;
        e.keyUp = keyUp;
        // The kind is tested first because a character cut to 8 bits can match a key: U+0125 would
        // become 0x25, the Left arrow.
        e.extended = kind == KeyEvent::Kind::VirtualKey && IsExtendedKey(static_cast<std::uint8_t>(code));
        steps_.back().keys.push_back(e);
    }

    // The text gathered so far as a step of its own: on the clipboard, then Ctrl+V.
    void FlushPaste() {
        // Push calls this for every event, mostly with nothing gathered. When there is text, no
        // modifier is down: PlanCharacter released them, and any later press comes through Push,
        // which flushes first.
        if (paste_.empty()) return;
        DeliveryStep step;
        step.paste = std::move(paste_);
        paste_.clear();
        for (const auto& [key, up] : {std::pair{vk::Control, false}, {vk::V, false}, {vk::V, true}, {vk::Control, true}}) {
            KeyEvent e;
            e.code = key;
            e.keyUp = up;
            step.keys.push_back(e);
        }
        steps_.push_back(std::move(step));
    }

    const KeyboardLayout& layout_;
    const Delivery delivery_;
    bool capsLockOn_;
    Modifiers held_ = 0;
    long long capsToggles_ = 0;
    long long numToggles_ = 0;
    long long scrollToggles_ = 0;
    Text paste_;
    std::vector<DeliveryStep> steps_;
};

}  // namespace

std::uint8_t VirtualKeyOf(NamedKey key) {
    switch (key) {
    case NamedKey::Backspace: return vk::Back;
    case NamedKey::Break: return vk::Cancel;
    case NamedKey::CapsLock: return vk::Capital;
    case NamedKey::Clear: return vk::Clear;
    case NamedKey::Delete: return vk::Delete;
    case NamedKey::Down: return vk::Down;
    case NamedKey::End: return vk::End;
    case NamedKey::Enter: return vk::Return;
    case NamedKey::Escape: return vk::Escape;
    case NamedKey::Help: return vk::Help;
    case NamedKey::Home: return vk::Home;
    case NamedKey::Insert: return vk::Insert;
    case NamedKey::Left: return vk::Left;
    case NamedKey::NumLock: return vk::NumLock;
    case NamedKey::PageDown: return vk::Next;
    case NamedKey::PageUp: return vk::Prior;
    case NamedKey::PrintScreen: return vk::Snapshot;
    case NamedKey::Right: return vk::Right;
    case NamedKey::ScrollLock: return vk::Scroll;
    case NamedKey::Tab: return vk::Tab;
    case NamedKey::Up: return vk::Up;
    case NamedKey::Add: return vk::Add;
    case NamedKey::Subtract: return vk::Subtract;
    case NamedKey::Multiply: return vk::Multiply;
    case NamedKey::Divide: return vk::Divide;
    // Whatever has no case above is taken for a function key, F5 being F1 plus 4. A NamedKey added
    // without a case would silently get a code counted from F1.
    default: break;
    }
    // F1..F16 are consecutive in both numberings.
    return static_cast<std::uint8_t>(vk::F1 + (static_cast<int>(key) - static_cast<int>(NamedKey::F1)));
}

// Keys on the numeric pad share scan codes with others, and the extended flag tells them apart.
// Enter is not listed, so it goes out as the main one.
bool IsExtendedKey(std::uint8_t virtualKey) {
    switch (virtualKey) {
    case vk::Cancel:
    case vk::Prior:
    case vk::Next:
    case vk::End:
    case vk::Home:
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down:
    case vk::Snapshot:
    case vk::Insert:
    case vk::Delete:
    case vk::Divide:
    case vk::NumLock:
        return true;
    default:
        return false;
    }
}

std::vector<DeliveryStep> PlanDelivery(std::span<const KeyAction> actions, const KeyboardLayout& layout,
                                       Delivery delivery) {
    Planner planner(layout, delivery);
    planner.Plan(actions);
    return planner.Take();
}

std::vector<KeyEvent> PlanKeyEvents(std::span<const KeyAction> actions, const KeyboardLayout& layout,
                                    Delivery delivery) {
    // A bare list of events has no place for clipboard text, so Paste falls back to typing the
    // characters.
    std::vector<DeliveryStep> steps =
        PlanDelivery(actions, layout, delivery == Delivery::Paste ? Delivery::TypeCharacters : delivery);
    if (steps.empty()) return {};
    return std::move(steps.front().keys);  // without text to paste, one step holds every key
}

// Keeps the keys that are down in press order and releases them in reverse: Shift down, Ctrl down,
// C down, C up gives Ctrl up, Shift up. A key pressed twice without a release is listed once. The
// releases are copies of the presses, so the extended flag carries over.
std::vector<KeyEvent> ReleasesFor(std::span<const KeyEvent> sent) {
    std::vector<KeyEvent> held;
    for (const KeyEvent& event : sent) {
        if (event.kind != KeyEvent::Kind::VirtualKey) continue;
        const auto same = std::find_if(held.begin(), held.end(),
                                       [&](const KeyEvent& down) { return down.code == event.code; });
        if (event.keyUp) {
            if (same != held.end()) held.erase(same);
        } else if (same == held.end()) {
            held.push_back(event);
        }
    }
    std::vector<KeyEvent> releases(held.rbegin(), held.rend());
    for (KeyEvent& release : releases) release.keyUp = true;
    return releases;
}

// Events already sent stay in the list, so a key pressed in an earlier part and still down is
// released by a later Stop. More events bring a finished typing back to Typing; a stopped one
// ignores them.
void PiecewiseTyping::Append(std::span<const KeyEvent> more) {
    if (state_ == State::Stopped) return;
    events_.insert(events_.end(), more.begin(), more.end());
    if (sent_ < events_.size()) state_ = State::Typing;
}

PiecewiseTyping::State PiecewiseTyping::Step(const SendKeyEvents& send, const std::function<bool()>& stillInFront) {
    if (state_ != State::Typing) return state_;
    const std::span<const KeyEvent> all(events_);
    const auto piece = all.subspan(sent_, std::min(kEventsPerPiece, all.size() - sent_));
    // Asked before the piece goes out, so after a change of window only releases are sent.
    if (!stillInFront()) {
        Stop(send);
    } else if (!send(piece)) {
        // A piece taken only in part cannot be told apart, so whatever it may have pressed is let
        // go as well; releasing a key that is up does nothing.
        sent_ += piece.size();
        // Stop reads the first sent_ events, so the piece has to be counted before this call.
        Stop(send);
    } else {
        sent_ += piece.size();
        if (sent_ == events_.size()) state_ = State::Done;
    }
    return state_;
}

void PiecewiseTyping::Stop(const SendKeyEvents& send) {
    if (state_ == State::Stopped) return;
    // Only what was sent counts; keys in the unsent rest were never pressed. This must come before
    // the list is cleared.
    const std::vector<KeyEvent> releases = ReleasesFor(std::span<const KeyEvent>(events_).first(sent_));
    if (!releases.empty()) send(releases);
    events_.clear();
    sent_ = 0;
    state_ = State::Stopped;
}

bool SendEvents(std::span<const KeyEvent> events, const SendKeyEvents& send, const std::function<bool()>& stillInFront) {
    if (events.empty()) return true;
    // Only the longer path below asks stillInFront.
    if (events.size() <= kEventsInOneCall) return send(events);
    PiecewiseTyping typing({events.begin(), events.end()});
    while (typing.Step(send, stillInFront) == PiecewiseTyping::State::Typing) {
    }
    // Stopped means the rest was dropped and the held keys were let go.
    return typing.state() == PiecewiseTyping::State::Done;
}

}  // namespace ulmora

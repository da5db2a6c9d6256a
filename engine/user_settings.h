#pragma once
// The settings a user sets once and keeps: the delivery of a line and the limits and pace of a run.
// Each is described once here (its key, its range, its default), and one
// pair of functions reads and writes them all through a small store: the registry for the user's
// own settings, a 方案 file for a saved setup.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/delivery_choice.h"
#include "engine/text.h"

namespace ulmora {

// What goes around each message: keys before it and a pause after them (a game's chat box opened
// with Enter, a channel's prefix), the keys that end it (Enter, Ctrl+Enter or nothing), and the
// most characters one message may have (0: no limit; a longer line goes out as several messages).
struct SendFormat {
    Text Before;                   // key-string text
    std::uint32_t BeforePause = 0;  // milliseconds after Before, before the message
    Text After = u"{ENTER}";       // key-string text
    std::uint32_t MaxLength = 0;

    friend bool operator==(const SendFormat&, const SendFormat&) = default;
};

// How a run goes once the box is ticked. Every value at its default is the plain run: no end but
// the user's, keys at full speed, one window, and the keyboard shared with the person at it.
struct RunSettings {
    std::uint32_t StopAfterLines = 0;    // stop once this many lines went out (0: no limit)
    std::uint32_t StopAfterMinutes = 0;  // stop this many minutes after the start (0: no limit)
    std::uint32_t KeyDelay = 0;          // milliseconds between two keys (0: all at once)
    // A line starts only once no key went down for this many seconds in a window other than this
    // program's (0: at once).
    std::uint32_t WaitWhileTyping = 3;
    bool AllWindows = false;             // every window with the picked title, one after another
    bool NoRepeat = false;               // the random mode never sends one text twice in a row
    bool ReturnFocus = true;             // the window in front before a line comes back after it
    bool TitleContains = false;          // the target is a window whose title contains its text
    std::uint32_t KeyHold = 0;           // milliseconds each key stays down (0: let go at once)
    SendFormat format = {};              // set in 发送格式, not in 运行设置

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

struct UserSettings {
    Delivery delivery = kDefaultDelivery;
    RunSettings run = {};

    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// A numeric setting: its key in the registry and in a 方案 file, its largest value (the smallest
// is 0) and the value it has when none is stored. A flag has the largest value 1.
struct NumberSetting {
    std::string_view key;
    std::uint32_t max;
    std::uint32_t def;
    std::uint32_t (*get)(const RunSettings&);
    void (*set)(RunSettings&, std::uint32_t);
};

// The run settings in the order the dialog and a 方案 file show them.
std::span<const NumberSetting> RunSettingList();
inline constexpr std::string_view kDeliveryKey = "Delivery";
// Set in the 目标窗口 dialog with the target, not in 运行设置.
inline constexpr std::string_view kTitleContainsKey = "TitleContains";

// The format of a message in a store: the two key strings as texts, the numbers as numbers.
inline constexpr std::string_view kBeforeKey = "Before";
inline constexpr std::string_view kBeforePauseKey = "BeforePause";
inline constexpr std::string_view kAfterKey = "After";
inline constexpr std::string_view kMaxLengthKey = "MaxLength";
inline constexpr std::uint32_t kMaxBeforePause = 5'000;
inline constexpr std::uint32_t kMaxMessageLength = 10'000;
// The longest key string of a format: what the registry keeps of a setting's text.
inline constexpr std::size_t kMaxFormatKeys = 255;

// Where settings live. The registry keeps numbers as DWORDs and texts as strings; a file keeps both
// as text. A value that is missing, of another kind or unreadable reads as nothing.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::uint32_t> ReadNumber(std::string_view key) = 0;
    virtual std::optional<Text> ReadText(std::string_view key) = 0;
    // False when the value could not be stored.
    virtual bool WriteNumber(std::string_view key, std::uint32_t value) = 0;
    virtual bool WriteText(std::string_view key, const Text& value) = 0;
};

// Every setting from the store; a value that is missing, unreadable or out of range takes its
// default. Never fails.
UserSettings LoadUserSettings(SettingsStore& store);
RunSettings LoadRunSettings(SettingsStore& store);
// The format from the store: a number missing or out of range, or a text missing, longer than
// kMaxFormatKeys or holding a line break, takes its default. An After stored empty stays empty: the
// message then ends with no key at all.
SendFormat LoadSendFormat(SettingsStore& store);
bool SaveSendFormat(const SendFormat& format, SettingsStore& store);
// Writes every setting (all of them, even after one failed). False when any could not be stored.
bool SaveUserSettings(const UserSettings& settings, SettingsStore& store);
bool SaveRunSettings(const RunSettings& run, SettingsStore& store);

// A number as a 方案 file or the dialog writes it: decimal digits only, no sign, no spaces, at most
// the given largest value. Nothing otherwise.
std::optional<std::uint32_t> ParseSettingNumber(TextView text, std::uint32_t max);

}  // namespace ulmora

#pragma once
// Opening and saving a 方案 from the window: what changes, what is refused and what the user is
// told. The window is reached through SchemePlatform.
#include <optional>
#include <string>
#include <string_view>

#include "content/load_txt.h"
#include "content/scheme_file.h"
#include "engine/shout_state.h"
#include "engine/user_settings.h"

namespace ulmora {

inline constexpr std::u16string_view kStopBeforeOpening = u"请先停止自动喊话，再打开方案。";

class SchemePlatform {
public:
    virtual ~SchemePlatform() = default;
    // 自动喊话 is ticked.
    virtual bool SendingRuns() = 0;
    virtual FileBytes ReadWholeFile(const Text& path) = 0;
    virtual Text FromAnsi(std::string_view bytes) = 0;
    // The window as it is at this moment.
    virtual Scheme CurrentScheme() = 0;
    // Puts the 方案 in place of the list, the picked title, Text1, the mode (without the 单句模式
    // notice), the delivery and the run settings. They are the window's own: no other Ulmora and no
    // stored default changes with them.
    virtual void ApplyScheme(const Scheme& scheme) = 0;
    // Puts the bytes in the file at `path`, in place of what it held, whole or not at all: a file
    // that was there stays as it was when the write fails. Nothing, or why it failed.
    virtual std::optional<Text> ReplaceFile(const Text& path, const std::string& bytes) = 0;
    // A modal box with an OK button, titled "Ulmora".
    virtual void ShowMessage(const Text& text, unsigned style) = 0;
};

// What came of opening a 方案.
enum class OpenResult {
    Opened,
    NotOpened,  // refused while sending, unreadable, or no 方案
    Gone,       // the file, or its folder, no longer exists
};

// Opens the 方案 at `path`. Refused while the sending runs; a file that cannot be read or is no
// 方案 changes nothing. Each says why in a message.
OpenResult OpenScheme(const Text& path, SchemePlatform& platform);

// Saves the window as it is to `path`. A failure says why and leaves the file as it was. True when
// it was saved.
bool SaveScheme(const Text& path, SchemePlatform& platform);

// The state's half of a 方案: the lines, the picked title and the line the sequential mode sends
// next. The sequential mode that has just spent the last line sends line 1 next.
Scheme SchemeOfState(const ShoutState& state, const ScanWindow& target);
// The reverse: the list, the title and the sequential position replaced; the content counts as
// loaded.
void TakeSchemeState(const Scheme& scheme, ShoutState& state, ScanWindow& target);

}  // namespace ulmora

#pragma once
// Targets that run as administrator. Windows drops the keys a program sends to one that runs at a
// higher integrity level, so the tick stops before typing into such a window, and the window offers
// to start Ulmora again as administrator with everything it holds: saved to a 方案 of its own in
// the user's temporary folder, opened by the new Ulmora with /start and then deleted by it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "delivery/target_level.h"
#include "engine/text.h"

namespace ulmora {

inline constexpr std::u16string_view kElevationQuestion =
    u"目标程序以管理员身份运行，Ulmora 无法向它输入文字。\n要以管理员身份重新启动 Ulmora 吗？加载的内容和设置会保留。";

// How starting the program again as administrator went.
struct ElevatedStart {
    enum class Outcome : std::uint8_t { Started, Declined, Failed };
    Outcome outcome = Outcome::Failed;
    std::uint32_t error = 0;  // the system's error number when it failed
};

class ElevationPlatform {
public:
    virtual ~ElevationPlatform() = default;
    // A Yes/No box titled "Ulmora": true for Yes.
    virtual bool AskYesNo(const Text& question) = 0;
    // Saves the window as a 方案 in a new file of the program's own making in the user's temporary
    // folder: its full path, or nothing when that failed (the user has been told why).
    virtual std::optional<Text> SaveTemporaryScheme() = 0;
    // Starts this program again as administrator with these arguments (the system asks the user).
    virtual ElevatedStart StartElevated(const Text& arguments) = 0;
    virtual void RemoveFile(const Text& path) = 0;
    // Ends this program: the new one carries on.
    virtual void CloseProgram() = 0;
    virtual void ShowMessage(const Text& text) = 0;
};

// The sending has stopped at a target running as administrator: asks, and on Yes starts the
// program again as administrator with the window's 方案 and /start, then closes this one. When the
// user declines the system's prompt or the start fails, the temporary 方案 goes and everything
// stays as it is, with a message.
void OfferElevatedRestart(ElevationPlatform& platform);

// "/start" and the 方案's path, quoted for a command line.
Text RestartArguments(const Text& schemePath);

// The name of the temporary 方案: "Ulmora-restart-<process>-<serial>.ulmora".
Text RestartFileName(std::uint32_t processId, std::uint32_t serial);

// True only for a file directly in `tempFolder` (the user's temporary folder, as the system gives
// it, with or without its closing backslash) whose name RestartFileName could have made: the one
// kind of file a new Ulmora deletes after reading it. Any other path named on a command line is
// left alone.
bool IsRestartFile(TextView path, TextView tempFolder);

}  // namespace ulmora

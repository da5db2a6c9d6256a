#pragma once
// Targets that run as administrator, in the window: the tick's question whether the window that
// would get the line runs above this program, and the offer to start Ulmora again as administrator
// with everything it holds (ui/elevation.h decides; this file asks the system).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/elevation.h"

namespace ulmora::win32 {

class ElevationOnScreen final : public ElevationPlatform {
public:
    // Saves the window as a 方案 at a path; says why and returns false when it cannot.
    using SaveTo = std::function<bool(const Text& path)>;

    void Attach(HWND owner, SaveTo saveTo);
    // For the tick: `window`, or the first visible window with the title, runs at a higher
    // integrity level than this program.
    bool TargetAbove(std::optional<std::uintptr_t> window, const Text& title);
    // A 方案 named on the command line that a restart made for the new program alone.
    static bool IsRestartScheme(const Text& path);

    // ElevationPlatform
    bool AskYesNo(const Text& question) override;
    std::optional<Text> SaveTemporaryScheme() override;
    ElevatedStart StartElevated(const Text& arguments) override;
    void RemoveFile(const Text& path) override;
    void CloseProgram() override;
    void ShowMessage(const Text& text) override;

private:
    HWND owner_ = nullptr;
    SaveTo saveTo_;
    std::optional<std::uint32_t> ownLevel_;
    // A process keeps its level for life: the last window's is asked again only when the window
    // or its process changed.
    HWND lastWindow_ = nullptr;
    DWORD lastProcess_ = 0;
    std::optional<std::uint32_t> lastLevel_;
};

}  // namespace ulmora::win32

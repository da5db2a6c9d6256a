#pragma once
// Targets that run as administrator, in the window: the offer to start Ulmora again as administrator
// with everything it holds (app/elevation.h decides; this file asks the system).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/elevation.h"

namespace ulmora::win32 {

class ElevationOnScreen final : public ElevationPlatform {
public:
    // Saves the window as a 方案 at a path; says why and returns false when it cannot.
    using SaveTo = std::function<bool(const Text& path)>;

    void Attach(HWND owner, SaveTo saveTo);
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
};

}  // namespace ulmora::win32

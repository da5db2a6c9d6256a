#pragma once
// The Win32 side of 方案 files: writing a file whole or not at all, and the system's dialogs that
// ask for one.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/text.h"

namespace ulmora::win32 {

// Writes the bytes to a new file beside `path`, then moves it in place of `path`: a file that was
// there is either replaced whole or left as it was. Nothing, or why it failed in the user's words.
std::optional<Text> ReplaceFileWhole(const Text& path, const std::string& bytes);

struct ChosenPath {
    std::optional<Text> path;  // nothing when the user cancelled or the dialog failed
    std::uint32_t error = 0;   // CommDlgExtendedError when it failed
};

// The system's open or save dialog for 方案 files (*.ulmora), modal to `owner`. The save dialog
// starts with `initial` as the name, adds .ulmora to a name without an extension and asks before
// replacing a file.
ChosenPath AskSchemePath(HWND owner, bool save, const Text& initial);

// The full path of a path given relative to the current folder. The path itself when it fails.
Text FullPath(const Text& path);

}  // namespace ulmora::win32

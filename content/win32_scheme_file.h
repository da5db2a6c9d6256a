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

// A kind of file the dialogs ask for: the filter's one type, e.g. L"CSV 文件 (*.csv)\0*.csv\0", the
// extension a name without one gets, and the dialog's title.
struct FileKind {
    const wchar_t* filter;
    const wchar_t* extension;
    const wchar_t* title;
};

// The system's open or save dialog for files of that kind, modal to `owner`. The save dialog
// starts with `initial` as the name, adds the extension to a name without one and asks before
// replacing a file.
ChosenPath AskFilePath(HWND owner, bool save, const Text& initial, const FileKind& kind);
// The same for 方案 files (*.ulmora).
ChosenPath AskSchemePath(HWND owner, bool save, const Text& initial);

// The full path of a path given relative to the current folder. The path itself when it fails.
Text FullPath(const Text& path);

}  // namespace ulmora::win32

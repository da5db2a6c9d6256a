#pragma once
// FileDialog: asks the user for a file name through the system's common open or save dialog.
#include <cstdint>

#include "engine/text.h"

namespace ulmora {

// Message box styles, as the system numbers them.
inline constexpr unsigned kMbOk = 0x00;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;

// Room of the dialog's name buffer, in characters.
inline constexpr std::uint32_t kFileNameRoom = 260;

// The dialog record as FileDialog fills it: the fields of OPENFILENAMEW up to lpTemplateName, in
// that order. Every text is UTF-16, so a path with characters outside the ANSI code page (a folder
// named in Korean or with an emoji) comes back exactly; the buffers belong to FileDialog and live
// until it returns. The platform copies this into the system's record (whose size field it sets itself) and
// copies back what the dialog changed.
struct OpenFileRecord {
    std::uintptr_t hwndOwner = 0;
    std::uintptr_t hInstance = 0;
    const char16_t* lpstrFilter = nullptr;
    char16_t* lpstrCustomFilter = nullptr;
    std::uint32_t nMaxCustFilter = 0;
    std::uint32_t nFilterIndex = 0;
    char16_t* lpstrFile = nullptr;
    std::uint32_t nMaxFile = 0;
    char16_t* lpstrFileTitle = nullptr;
    std::uint32_t nMaxFileTitle = 0;
    const char16_t* lpstrInitialDir = nullptr;
    const char16_t* lpstrTitle = nullptr;
    std::uint32_t Flags = 0;
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
    const char16_t* lpstrDefExt = nullptr;
    std::intptr_t lCustData = 0;
    std::uintptr_t lpfnHook = 0;
    const char16_t* lpTemplateName = nullptr;
};

// OFN_CREATEPROMPT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT.
inline constexpr std::uint32_t kFileDialogFlags = 0x2006;

// What FileDialog needs from the system.
class FileDialogPlatform {
public:
    virtual ~FileDialogPlatform() = default;
    // GetOpenFileNameW / GetSaveFileNameW: 1 when the user confirmed a name, which then stands in
    // record.lpstrFile; 0 when the user cancelled or the dialog failed.
    virtual int ShowOpenDialog(OpenFileRecord& record) = 0;
    virtual int ShowSaveDialog(OpenFileRecord& record) = 0;
    // Why the last dialog call returned 0: the system's extended error code, 0 when the user
    // cancelled.
    virtual std::uint32_t DialogError() = 0;
    // Milliseconds since the system started, wrapping at 2^32.
    virtual std::uint32_t TickCount() = 0;
    // A modal box with an OK button only.
    virtual void ShowMessage(const Text& text, unsigned style, const Text& title) = 0;
    virtual Text AppTitle() = 0;
    virtual std::uintptr_t AppInstance() = 0;
};

// The message for a dialog that could not be shown: "无法打开文件对话框（错误代码 0x…）。"
Text FileDialogFailure(std::uint32_t error);

// The full path the user confirmed, or an empty text (cancelled, failed, or an initial name longer
// than the name buffer). A dialog that could not be shown at all says so in a message box.
Text FileDialog(FileDialogPlatform& platform, bool SaveDialog, TextView DialogTitle, TextView Filter,
                TextView InitialFile, TextView DefaultExt, TextView InitialDir);

}  // namespace ulmora

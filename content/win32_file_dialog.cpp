#include "content/win32_file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstddef>

namespace ulmora::win32 {

int ShowFileDialog(bool save, OpenFileRecord& record) {
    OPENFILENAMEA ofn{};
    // The layout without the extension fields (136 bytes on x86_64, 76 on 32-bit Windows).
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = reinterpret_cast<HWND>(record.hwndOwner);
    ofn.hInstance = reinterpret_cast<HINSTANCE>(record.hInstance);
    ofn.lpstrFilter = record.lpstrFilter;
    ofn.lpstrCustomFilter = record.lpstrCustomFilter;
    ofn.nMaxCustFilter = record.nMaxCustFilter;
    ofn.nFilterIndex = record.nFilterIndex;
    ofn.lpstrFile = record.lpstrFile;
    ofn.nMaxFile = record.nMaxFile;
    ofn.lpstrFileTitle = record.lpstrFileTitle;
    ofn.nMaxFileTitle = record.nMaxFileTitle;
    ofn.lpstrInitialDir = record.lpstrInitialDir;
    ofn.lpstrTitle = record.lpstrTitle;
    ofn.Flags = record.Flags;
    ofn.nFileOffset = record.nFileOffset;
    ofn.nFileExtension = record.nFileExtension;
    ofn.lpstrDefExt = record.lpstrDefExt;
    ofn.lCustData = static_cast<LPARAM>(record.lCustData);
    ofn.lpfnHook = reinterpret_cast<LPOFNHOOKPROC>(record.lpfnHook);
    ofn.lpTemplateName = record.lpTemplateName;

    const BOOL r = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);

    record.hwndOwner = reinterpret_cast<std::uintptr_t>(ofn.hwndOwner);
    record.hInstance = reinterpret_cast<std::uintptr_t>(ofn.hInstance);
    record.lpstrFilter = ofn.lpstrFilter;
    record.lpstrCustomFilter = ofn.lpstrCustomFilter;
    record.nMaxCustFilter = ofn.nMaxCustFilter;
    record.nFilterIndex = ofn.nFilterIndex;
    record.lpstrFile = ofn.lpstrFile;
    record.nMaxFile = ofn.nMaxFile;
    record.lpstrFileTitle = ofn.lpstrFileTitle;
    record.nMaxFileTitle = ofn.nMaxFileTitle;
    record.lpstrInitialDir = ofn.lpstrInitialDir;
    record.lpstrTitle = ofn.lpstrTitle;
    record.Flags = ofn.Flags;
    record.nFileOffset = ofn.nFileOffset;
    record.nFileExtension = ofn.nFileExtension;
    record.lpstrDefExt = ofn.lpstrDefExt;
    record.lCustData = static_cast<std::intptr_t>(ofn.lCustData);
    record.lpfnHook = reinterpret_cast<std::uintptr_t>(ofn.lpfnHook);
    record.lpTemplateName = ofn.lpTemplateName;
    return r;
}

void ShowMessageBox(HWND owner, const Text& text, unsigned style, const Text& title) {
    MessageBoxW(owner, reinterpret_cast<const wchar_t*>(text.c_str()),
                reinterpret_cast<const wchar_t*>(title.c_str()), MB_OK | style);
}

}  // namespace ulmora::win32

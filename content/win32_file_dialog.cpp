#include "content/win32_file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstddef>

namespace ulmora::win32 {
namespace {

// The record's texts as the W record holds them (W of win32_text.h for the constant ones).
wchar_t* W(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
const char16_t* U(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }
char16_t* U(wchar_t* text) { return reinterpret_cast<char16_t*>(text); }

}  // namespace

int ShowFileDialog(bool save, OpenFileRecord& record) {
    OPENFILENAMEW ofn{};
    // The layout without the extension fields (136 bytes on x86_64, 76 on 32-bit Windows).
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = reinterpret_cast<HWND>(record.hwndOwner);
    ofn.hInstance = reinterpret_cast<HINSTANCE>(record.hInstance);
    ofn.lpstrFilter = W(record.lpstrFilter);
    ofn.lpstrCustomFilter = W(record.lpstrCustomFilter);
    ofn.nMaxCustFilter = record.nMaxCustFilter;
    ofn.nFilterIndex = record.nFilterIndex;
    ofn.lpstrFile = W(record.lpstrFile);
    ofn.nMaxFile = record.nMaxFile;
    ofn.lpstrFileTitle = W(record.lpstrFileTitle);
    ofn.nMaxFileTitle = record.nMaxFileTitle;
    ofn.lpstrInitialDir = W(record.lpstrInitialDir);
    ofn.lpstrTitle = W(record.lpstrTitle);
    ofn.Flags = record.Flags;
    ofn.nFileOffset = record.nFileOffset;
    ofn.nFileExtension = record.nFileExtension;
    ofn.lpstrDefExt = W(record.lpstrDefExt);
    ofn.lCustData = static_cast<LPARAM>(record.lCustData);
    ofn.lpfnHook = reinterpret_cast<LPOFNHOOKPROC>(record.lpfnHook);
    ofn.lpTemplateName = W(record.lpTemplateName);

    const BOOL r = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);

    record.hwndOwner = reinterpret_cast<std::uintptr_t>(ofn.hwndOwner);
    record.hInstance = reinterpret_cast<std::uintptr_t>(ofn.hInstance);
    record.lpstrFilter = U(ofn.lpstrFilter);
    record.lpstrCustomFilter = U(ofn.lpstrCustomFilter);
    record.nMaxCustFilter = ofn.nMaxCustFilter;
    record.nFilterIndex = ofn.nFilterIndex;
    record.lpstrFile = U(ofn.lpstrFile);
    record.nMaxFile = ofn.nMaxFile;
    record.lpstrFileTitle = U(ofn.lpstrFileTitle);
    record.nMaxFileTitle = ofn.nMaxFileTitle;
    record.lpstrInitialDir = U(ofn.lpstrInitialDir);
    record.lpstrTitle = U(ofn.lpstrTitle);
    record.Flags = ofn.Flags;
    record.nFileOffset = ofn.nFileOffset;
    record.nFileExtension = ofn.nFileExtension;
    record.lpstrDefExt = U(ofn.lpstrDefExt);
    record.lCustData = static_cast<std::intptr_t>(ofn.lCustData);
    record.lpfnHook = reinterpret_cast<std::uintptr_t>(ofn.lpfnHook);
    record.lpTemplateName = U(ofn.lpTemplateName);
    return r;
}

void ShowMessageBox(HWND owner, const Text& text, unsigned style, const Text& title) {
    MessageBoxW(owner, reinterpret_cast<const wchar_t*>(text.c_str()),
                reinterpret_cast<const wchar_t*>(title.c_str()), MB_OK | style);
}

}  // namespace ulmora::win32

#include "ui/win32_dialog_box.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/win32_text.h"
#include "ui/dialog_template.h"

namespace ulmora::win32 {
namespace {

// The system's message font, which the main window's controls use, in the points a dialog
// template names. The system gives its height at the system DPI; the dialog manager scales the
// points to the DPI of the monitor the dialog opens on, as the main window scales its font.
std::optional<DialogFont> MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return std::nullopt;
    const LOGFONTW& font = metrics.lfMessageFont;
    HDC screen = GetDC(nullptr);
    const int systemDpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // A negative lfHeight is the character height in pixels, so its sign is dropped: -12 at 96 DPI
    // gives 12 * 72 / 96 = 9 points.
    const int points = MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 72, systemDpi > 0 ? systemDpi : 96);
    if (points <= 0 || font.lfFaceName[0] == L'\0') return std::nullopt;
    return DialogFont{static_cast<std::uint16_t>(points), static_cast<std::uint16_t>(font.lfWeight),
                      font.lfItalic != 0, font.lfCharSet,
                      Text(reinterpret_cast<const char16_t*>(font.lfFaceName))};
}

}  // namespace

std::vector<std::uint8_t> DialogTemplateInMessageFont(HINSTANCE instance, int id) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (!bytes) return {};
    const std::span<const std::uint8_t> written(bytes, SizeofResource(instance, found));
    // Either step may fail, reading the font or patching the template; both fall through to the
    // unpatched copy below.
    if (const std::optional<DialogFont> font = MessageFont())
        if (std::optional<std::vector<std::uint8_t>> patched = WithDialogFont(written, *font)) return std::move(*patched);
    return {written.begin(), written.end()};
}

INT_PTR OpenDialog(HINSTANCE instance, int id, HWND owner, DialogHandlers& handlers, const wchar_t* name) {
    const std::vector<std::uint8_t> dialog = DialogTemplateInMessageFont(instance, id);
    const INT_PTR result = RunModalDialog(instance, dialog, owner, handlers);
    if (result == -1)
        MessageBoxW(owner, (std::wstring(L"无法打开“") + name + L"”对话框。").c_str(), W(kProgramTitle),
                    MB_OK | MB_ICONEXCLAMATION);
    return result;
}

void RefuseEdit(HWND dialog, int editId, const Text& problem) {
    MessageBoxW(dialog, W(problem), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    HWND edit = GetDlgItem(dialog, editId);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

}  // namespace ulmora::win32

/*
 * Readies a dialog in two separate steps. Before it is created, its template is copied out of the
 * resources and, when the message font can be read, rewritten to name that font. Once the window
 * exists, CentreOnOwner measures it and moves it over its owner, so that call needs a dialog
 * already at its final size.
 */
#include "ui/win32_dialog_box.h"

#include <optional>
#include <span>
#include <utility>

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

void CentreOnOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT box{}, around{};
    GetWindowRect(dialog, &box);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Without an owner the dialog is centred in the work area instead.
    if (!owner || !GetWindowRect(owner, &around)) around = work;
    const int width = box.right - box.left, height = box.bottom - box.top;
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    // The left and top edges are corrected last, so a dialog larger than the work area keeps its
    // title bar and upper left corner in view.
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ulmora::win32

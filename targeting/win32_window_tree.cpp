#include "targeting/win32_window_tree.h"

#include <windows.h>

namespace ulmora::win32 {
namespace {

// A window with more children than this is not walked further (nor a loop in a broken tree).
constexpr std::size_t kMaxChildren = 10000;

}  // namespace

std::vector<WindowId> SystemWindowTree::Children(WindowId parent) {
    std::vector<WindowId> children;
    for (HWND child = GetWindow(reinterpret_cast<HWND>(parent), GW_CHILD); child && children.size() < kMaxChildren;
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(reinterpret_cast<WindowId>(child));
    return children;
}

Text SystemWindowTree::ClassOf(WindowId window) {
    wchar_t name[257] = {};
    const int n = GetClassNameW(reinterpret_cast<HWND>(window), name, 257);
    return Text(reinterpret_cast<const char16_t*>(name), n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::uint32_t SystemWindowTree::IdOf(WindowId window) {
    return static_cast<std::uint32_t>(GetDlgCtrlID(reinterpret_cast<HWND>(window)));
}

std::optional<WindowId> SystemWindowTree::ParentOf(WindowId window) {
    const HWND handle = reinterpret_cast<HWND>(window);
    if ((GetWindowLongPtrW(handle, GWL_STYLE) & WS_CHILD) == 0) return std::nullopt;  // top-level
    const HWND parent = GetAncestor(handle, GA_PARENT);
    if (!parent || parent == GetDesktopWindow()) return std::nullopt;
    return reinterpret_cast<WindowId>(parent);
}

std::uintptr_t TopLevelWindowOf(std::uintptr_t window) {
    if (window == 0) return 0;
    const HWND root = GetAncestor(reinterpret_cast<HWND>(window), GA_ROOT);
    return root ? reinterpret_cast<std::uintptr_t>(root) : window;
}

std::optional<ControlPlace> ControlPlaceIn(std::uintptr_t top, std::uintptr_t control) {
    SystemWindowTree tree;
    return PlaceOf(tree, top, control);
}

}  // namespace ulmora::win32

#pragma once
// Files dropped on the main window from Explorer: each one loads as if it had been chosen in the
// open-file dialog, in the order the drop lists them. Both ways a drop arrives are taken: an OLE
// drag (IDropTarget, what Explorer and most programs start) and the older WM_DROPFILES.
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <vector>

#include "engine/text.h"

namespace ulmora::win32 {

class FileDrop final : public IDropTarget {
public:
    // Loads one dropped file; reports its own errors and throws nothing.
    using LoadFile = std::function<void(const Text& path)>;

    // The window takes drops from now on. An OLE drop is only noted during the drag, so the program
    // that started it is not held up by a message box: the window gets `loadMessage` posted and
    // hands it to OnMessage, as it does with WM_DROPFILES.
    void Register(HWND window, UINT loadMessage, LoadFile load);
    // Before the window goes away.
    void Revoke();
    // WM_DROPFILES or the load message: every drop waiting is loaded, oldest first, each file in
    // the drop's order. A message box of one load lets further drops in; they wait for the loop
    // already running, so every drop loads whole and in turn.
    void OnMessage(UINT message, WPARAM wParam);

    // IDropTarget
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives as long as the window
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    HWND window_ = nullptr;
    UINT loadMessage_ = 0;
    bool oleReady_ = false;
    bool registered_ = false;
    bool hasFiles_ = false;
    bool loading_ = false;
    LoadFile load_;
    ULONG refs_ = 1;
    std::deque<std::vector<Text>> waiting_;
};

}  // namespace ulmora::win32

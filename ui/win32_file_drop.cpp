/*
 * Collects dropped file paths in one queue, waiting_, and loads them from the window's message
 * handling. WM_DROPFILES is queued and loaded in the same OnMessage call; an OLE drop is queued in
 * Drop, which posts loadMessage_ so that the loading happens after the drag has ended. Register
 * and Revoke frame the object's use and belong on the window's own thread, where OLE delivers its
 * calls.
 */
#include "ui/win32_file_drop.h"

#include <string>
#include <utility>

namespace ulmora::win32 {
namespace {

FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

std::vector<Text> PathsOf(HDROP drop) {
    std::vector<Text> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the closing null, hence the extra
        // character in the buffer and in the size passed below.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(copied);
        paths.emplace_back(reinterpret_cast<const char16_t*>(path.data()), path.size());
    }
    return paths;
}

}  // namespace

void FileDrop::Register(HWND window, UINT loadMessage, LoadFile load) {
    window_ = window;
    loadMessage_ = loadMessage;
    load_ = std::move(load);
    DragAcceptFiles(window, TRUE);
    oleReady_ = SUCCEEDED(OleInitialize(nullptr));
    // RegisterDragDrop needs OLE initialised on this thread; if either fails, WM_DROPFILES still
    // works.
    if (oleReady_) registered_ = SUCCEEDED(RegisterDragDrop(window, this));
}

void FileDrop::Revoke() {
    // The registration has to go before OLE is closed. Clearing both flags makes a second call do
    // nothing.
    if (registered_) RevokeDragDrop(window_);
    registered_ = false;
    if (oleReady_) OleUninitialize();
    oleReady_ = false;
}

void FileDrop::OnMessage(UINT message, WPARAM wParam) {
    if (message == WM_DROPFILES) {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        try {
            waiting_.push_back(PathsOf(drop));
        } catch (...) {
            // Out of memory while copying the names: this drop is dropped, nothing changes.
        }
        // Reached after a failed copy too, since the system's memory for the drop must be freed
        // either way.
        DragFinish(drop);
    } else if (message != loadMessage_) {
        return;
    }
    // A call made from inside load_ ends here; its drop is already queued and the outer loop will
    // find it. Because loading_ is cleared only after that loop, load_ must not throw.
    if (loading_) return;
    loading_ = true;
    while (!waiting_.empty()) {
        // Taken off the queue first, as load_ can let in messages that add to it. A load message
        // that arrives after its drop was loaded finds the queue empty and does nothing.
        const std::vector<Text> paths = std::move(waiting_.front());
        waiting_.pop_front();
        for (const Text& path : paths) load_(path);
    }
    loading_ = false;
}

HRESULT FileDrop::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT FileDrop::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    FORMATETC format = FileListFormat();
    // Kept for DragOver, which is not given the data object.
    hasFiles_ = data && data->QueryGetData(&format) == S_OK;
    // The files are read, never moved: a copy is what the drop does.
    *effect = hasFiles_ && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT FileDrop::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = hasFiles_ && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT FileDrop::DragLeave() {
    hasFiles_ = false;
    return S_OK;
}

HRESULT FileDrop::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    hasFiles_ = false;
    *effect = DROPEFFECT_NONE;
    FORMATETC format = FileListFormat();
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium))) return S_OK;
    try {
        if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
            std::vector<Text> paths = PathsOf(static_cast<HDROP>(medium.hGlobal));
            if (!paths.empty()) {
                waiting_.push_back(std::move(paths));
                PostMessageW(window_, loadMessage_, 0, 0);
                *effect = DROPEFFECT_COPY;
            }
        }
    } catch (...) {
        // Out of memory while copying the names: the drop is refused and nothing changes.
        *effect = DROPEFFECT_NONE;
    }
    // The paths were copied out, so the queue does not depend on this memory.
    ReleaseStgMedium(&medium);
    return S_OK;
}

}  // namespace ulmora::win32

#include "ui/win32_file_drop.h"

#include <string>

namespace ulmora::win32 {
namespace {

FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

std::vector<Text> PathsOf(HDROP drop) {
    std::vector<Text> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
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

void FileDrop::Register(HWND window, UINT loadMessage) {
    window_ = window;
    loadMessage_ = loadMessage;
    DragAcceptFiles(window, TRUE);
    oleReady_ = SUCCEEDED(OleInitialize(nullptr));
    if (oleReady_) registered_ = SUCCEEDED(RegisterDragDrop(window, this));
}

void FileDrop::Revoke() {
    if (registered_) RevokeDragDrop(window_);
    registered_ = false;
    if (oleReady_) OleUninitialize();
    oleReady_ = false;
}

std::vector<std::vector<Text>> FileDrop::TakeWaiting() {
    std::vector<std::vector<Text>> drops(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
    waiting_.clear();
    return drops;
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
    ReleaseStgMedium(&medium);
    return S_OK;
}

std::vector<Text> TakeDroppedPaths(HDROP drop) {
    std::vector<Text> paths;
    try {
        paths = PathsOf(drop);
    } catch (...) {
        DragFinish(drop);
        throw;
    }
    DragFinish(drop);
    return paths;
}

}  // namespace ulmora::win32

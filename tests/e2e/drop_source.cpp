// e2e_drop_source.exe: a drag source as Explorer is one. A press on its window starts an OLE drag
// of a file list (CF_HDROP) that follows the pointer until the button is released, so a test can
// drop files on another window with the pointer alone.
//
//   e2e_drop_source.exe --ready FILE --log FILE [--pos X Y] PATH...
//
// The ready file is written once the window is shown (its handle). When the drag ends the log gets
// one line "drop hr=0x... effect=N": hr 0x40100 (DRAGDROP_S_DROP) means a window took the drop.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// wmain fills g_paths and g_log before the window exists, and they stay unchanged from then on. A
// button press makes WindowProc run the whole drag inside DoDragDrop, which returns only when the
// drag is over. Meanwhile OLE asks ButtonDropSource whether to go on, and whoever wants the files
// asks FileListData, which has MakeFileList build a new block for each request. After the result
// is logged the message loop carries on, so one process can serve several drags until its window
// is destroyed.
std::vector<std::wstring> g_paths;
std::wstring g_log;

// The file list as Explorer hands it over: DROPFILES, then each path and one more NUL.
HGLOBAL MakeFileList() {
    // Starts at 1 for the NUL that ends the list; each path adds its own. Paths of 4 and 5
    // characters give 1 + 5 + 6 = 12 units, 24 bytes after the header.
    std::size_t chars = 1;
    for (const std::wstring& path : g_paths) chars += path.size() + 1;
    // GHND makes the block movable, hence the lock before writing, and zeroed, so the DROPFILES
    // fields not set below are 0.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    if (!memory) return nullptr;
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    // A byte offset from the start of the block to the first path; fWide tells the reader that the
    // paths are UTF-16.
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    auto* at = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES));
    for (const std::wstring& path : g_paths) {
        std::memcpy(at, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        // Steps over the path and its NUL, so after the last path this points at the unit reserved
        // for the closing NUL.
        at += path.size() + 1;
    }
    *at = L'\0';
    GlobalUnlock(memory);
    return memory;
}

FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

class FileListData final : public IDataObject {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Only counts: deleting at zero would free an object that WindowProc holds as a local.
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the stack

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = MakeFileList();
        // With no release object, the receiver owns the block and frees it, so a block must not be
        // kept or handed out twice.
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // tymed is a bit mask: a request that lists several media is accepted as long as global
        // memory is among them.
        return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        // Formats are listed for reading only, in line with SetData, which accepts nothing.
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = FileListFormat();
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ULONG refs_ = 1;
};

class ButtonDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Tested first, so Escape cancels even while the button is still held.
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ULONG refs_ = 1;
};

// Opens and closes the file for each line, so a finished line is there for a reader at once. If
// the file cannot be opened, the line is dropped.
void Log(const std::string& line) {
    if (FILE* f = _wfopen(g_log.c_str(), L"ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        // Both objects can be locals because DoDragDrop does not return before the drag has ended.
        FileListData data;
        ButtonDropSource source;
        DWORD effect = DROPEFFECT_NONE;
        // Move is not among the offered effects, so this source never has to delete the files
        // after a drop.
        const HRESULT hr = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
        // The longest line is 10 + 8 + 8 + 10 = 36 characters, which fits with its NUL.
        char line[64];
        std::snprintf(line, sizeof line, "drop hr=0x%lx effect=%lu", static_cast<unsigned long>(hr),
                      static_cast<unsigned long>(effect));
        Log(line);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring ready;
    int x = 40, y = 500;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--ready" && i + 1 < argc) {
            ready = argv[++i];
        } else if (arg == L"--log" && i + 1 < argc) {
            g_log = argv[++i];
        } else if (arg == L"--pos" && i + 2 < argc) {
            x = _wtoi(argv[++i]);
            y = _wtoi(argv[++i]);
        } else {
            g_paths.push_back(arg);
        }
    }
    if (ready.empty() || g_log.empty() || g_paths.empty()) return 2;
    // DoDragDrop needs OLE initialized on the thread that calls it, here the one that runs the
    // message loop.
    if (FAILED(OleInitialize(nullptr))) return 3;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"e2e.DropSource";
    RegisterClassW(&windowClass);
    // Topmost keeps ordinary windows from covering the spot to be pressed; without a caption, a
    // press inside the border arrives as WM_LBUTTONDOWN.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"e2e drop source", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                  x, y, 120, 60, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 4;
    UpdateWindow(window);
    if (FILE* f = _wfopen(ready.c_str(), L"wb")) {
        std::fprintf(f, "hwnd=%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
        std::fclose(f);
    }
    MSG message{};
    // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    OleUninitialize();
    return 0;
}

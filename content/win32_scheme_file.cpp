#include "content/win32_scheme_file.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

Text WriteFailure(DWORD error) {
    switch (error) {
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
            return u"文件夹不存在";
        case ERROR_ACCESS_DENIED:
            return u"没有访问权限";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return u"文件正被其他程序占用";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return u"磁盘已满";
        case ERROR_WRITE_PROTECT:
            return u"磁盘有写保护";
        default:
            return u"写入出错（错误代码 " + NumberText(error) + u"）";
    }
}

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool Close() {
        if (h_ == INVALID_HANDLE_VALUE) return true;
        const bool closed = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE h_;
};

// Writes everything and makes sure it reached the disk; the last error when it did not.
DWORD WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        done += written;
    }
    if (!FlushFileBuffers(file)) return GetLastError();
    return ERROR_SUCCESS;
}

}  // namespace

Text FullPath(const Text& path) {
    const DWORD needed = GetFullPathNameW(W(path), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(W(path), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    return Text(reinterpret_cast<const char16_t*>(full.data()), length);
}

std::optional<Text> ReplaceFileWhole(const Text& path, const std::string& bytes) {
    const DWORD attributes = GetFileAttributesW(W(path));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Text(u"这是一个文件夹");

    // The new file goes in the same folder, so that the move is a rename on the same disk.
    const Text full = FullPath(path);
    const std::size_t slash = full.find_last_of(u"\\/");
    const Text folder = slash == Text::npos ? Text() : full.substr(0, slash + 1);
    Text temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder + u"~ulmora-" + NumberText(GetCurrentProcessId()) + u"-" + NumberText(GetTickCount() + attempt) +
                    u".tmp";
        created = CreateFileW(W(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return WriteFailure(GetLastError());
    }
    if (created == INVALID_HANDLE_VALUE) return WriteFailure(ERROR_FILE_EXISTS);

    Handle file(created);
    DWORD error = WriteAll(file.get(), bytes);
    if (!file.Close() && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS &&
        !MoveFileExW(W(temporary), W(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS) {
        DeleteFileW(W(temporary));
        return WriteFailure(error);
    }
    return std::nullopt;
}

ChosenPath AskSchemePath(HWND owner, bool save, const Text& initial) {
    return AskFilePath(owner, save, initial,
                       {L"Ulmora 方案 (*.ulmora)\0*.ulmora\0", L"ulmora", save ? L"保存方案" : L"打开方案"});
}

ChosenPath AskFilePath(HWND owner, bool save, const Text& initial, const FileKind& kind) {
    // Room for long paths; the dialog says so when a name does not fit.
    std::vector<wchar_t> name(32768, L'\0');
    std::copy_n(reinterpret_cast<const wchar_t*>(initial.c_str()), std::min(initial.size(), name.size() - 1),
                name.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kind.filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrTitle = kind.title;
    dialog.lpstrDefExt = kind.extension;
    // The current folder stays where the program was started, so relative paths keep their meaning.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);

    ChosenPath chosen;
    if (save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)) {
        chosen.path = Text(reinterpret_cast<const char16_t*>(name.data()));
    } else {
        chosen.error = CommDlgExtendedError();
    }
    return chosen;
}

}  // namespace ulmora::win32

#include "content/win32_content.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace ulmora::win32 {

namespace {

// ReadFile takes a 32-bit count.
constexpr DWORD kReadChunk = DWORD{1} << 30;

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

FileBytes Failure(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return {ReadFailure::NotFound, error, {}};
        case ERROR_ACCESS_DENIED:
            return {ReadFailure::AccessDenied, error, {}};
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return {ReadFailure::InUse, error, {}};
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return {ReadFailure::TooLarge, error, {}};
        default:
            return {ReadFailure::ReadError, error, {}};
    }
}

}  // namespace

FileBytes ReadWholeFile(const Text& path) {
    const auto* name = reinterpret_cast<const wchar_t*>(path.c_str());
    // Opening a folder fails with "access denied"; say what it really is.
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {ReadFailure::IsFolder, 0, {}};
    }
    // Sharing everything lets a file that another program holds open be read as well.
    const FileHandle file(CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return Failure(GetLastError());

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return Failure(GetLastError());
    if (static_cast<std::uint64_t>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 4) {
        return {ReadFailure::TooLarge, 0, {}};
    }

    FileBytes result;
    try {
        result.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return {ReadFailure::TooLarge, 0, {}};
    }
    // What the file held when it was opened; it may end earlier if it shrank meanwhile.
    std::size_t got = 0;
    while (got < result.bytes.size()) {
        const auto want = static_cast<DWORD>(std::min<std::size_t>(result.bytes.size() - got, kReadChunk));
        DWORD read = 0;
        if (!ReadFile(file.get(), result.bytes.data() + got, want, &read, nullptr)) {
            const DWORD error = GetLastError();
            return {ReadFailure::ReadError, error, {}};
        }
        if (read == 0) break;
        got += read;
    }
    result.bytes.resize(got);
    return result;
}

void AppendToListBox(HWND list, std::span<const Text> items) {
    if (items.empty()) return;
    std::size_t bytes = 0;
    for (const Text& item : items) bytes += (item.size() + 1) * sizeof(wchar_t);
    // One redraw for the whole batch, and the list's storage allocated once up front.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_INITSTORAGE, static_cast<WPARAM>(items.size()), static_cast<LPARAM>(bytes));
    for (const Text& item : items) {
        // -1 appends at the end, whatever the list's style.
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(item.c_str())));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace ulmora::win32

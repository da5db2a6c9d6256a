#pragma once
// A copy of what is on the clipboard, taken before a paste borrows it and put back afterwards.
#include <windows.h>

#include <vector>

#include "delivery/clipboard_formats.h"

namespace ulmora::win32 {

class SavedClipboard {
public:
    SavedClipboard() = default;
    SavedClipboard(const SavedClipboard&) = delete;
    SavedClipboard& operator=(const SavedClipboard&) = delete;
    ~SavedClipboard();

    // With the clipboard open: copies every format that can be put back (see FormatsToSave).
    void Save();
    // With the clipboard open and emptied: puts the copies back; the clipboard owns them then.
    void Restore();
    std::size_t size() const { return saved_.size(); }

private:
    struct Saved {
        unsigned format;
        ClipboardCopy copy;
        HANDLE handle;
    };
    static void Free(const Saved& saved);

    std::vector<Saved> saved_;
};

}  // namespace ulmora::win32

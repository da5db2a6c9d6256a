/*
 * Duplicates the clipboard's contents into handles of this program's own and later hands them
 * back. Save lists the formats, lets FormatsToSave choose, and copies each through CopyOfFormat by
 * its kind of object. Restore passes the copies to the clipboard. Free releases what it refuses or
 * what was never restored, so it has to match every kind CopyOfFormat makes.
 */
#include "delivery/win32_clipboard.h"

#include <cstring>
#include <vector>

namespace ulmora::win32 {
namespace {

HGLOBAL CopyMemoryBlock(HANDLE source) {
    const SIZE_T size = GlobalSize(source);
    const void* from = GlobalLock(source);
    if (!from) return nullptr;
    // A movable block of size zero is created discarded and cannot be locked, so at least one byte
    // is asked for.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (copy) {
        if (void* to = GlobalLock(copy)) {
            std::memcpy(to, from, size);
            GlobalUnlock(copy);
        } else {
            GlobalFree(copy);
            copy = nullptr;
        }
    }
    GlobalUnlock(source);
    return copy;
}

HPALETTE CopyPalette(HPALETTE source) {
    const UINT count = GetPaletteEntries(source, 0, 0, nullptr);
    if (count == 0) return nullptr;
    // LOGPALETTE already includes one entry, so there is room for one to spare: 256 colours get 8
    // + 1024 bytes.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(buffer.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    GetPaletteEntries(source, 0, count, palette->palPalEntry);
    return CreatePalette(palette);
}

// A METAFILEPICT holds a metafile handle of its own: the copy gets its own metafile.
HGLOBAL CopyMetafilePicture(HANDLE source) {
    const auto* from = static_cast<const METAFILEPICT*>(GlobalLock(source));
    if (!from) return nullptr;
    METAFILEPICT picture = *from;
    GlobalUnlock(source);
    // The new metafile belongs to this function until a block carrying its handle is returned;
    // every later failure must delete it.
    picture.hMF = CopyMetaFileW(picture.hMF, nullptr);
    if (!picture.hMF) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    if (copy) {
        if (void* to = GlobalLock(copy)) {
            std::memcpy(to, &picture, sizeof(picture));
            GlobalUnlock(copy);
            return copy;
        }
        GlobalFree(copy);
    }
    DeleteMetaFile(picture.hMF);
    return nullptr;
}

HANDLE CopyOfFormat(HANDLE data, ClipboardCopy copy) {
    switch (copy) {
    case ClipboardCopy::Memory: return CopyMemoryBlock(data);
    case ClipboardCopy::Bitmap: return CopyImage(data, IMAGE_BITMAP, 0, 0, 0);
    case ClipboardCopy::EnhMetafile: return CopyEnhMetaFileW(static_cast<HENHMETAFILE>(data), nullptr);
    case ClipboardCopy::MetafilePicture: return CopyMetafilePicture(data);
    case ClipboardCopy::Palette: return CopyPalette(static_cast<HPALETTE>(data));
    }
    return nullptr;
}

}  // namespace

SavedClipboard::~SavedClipboard() {
    for (const Saved& saved : saved_) Free(saved);
}

void SavedClipboard::Free(const Saved& saved) {
    switch (saved.copy) {
    case ClipboardCopy::Memory: GlobalFree(saved.handle); break;
    case ClipboardCopy::Bitmap:
    case ClipboardCopy::Palette: DeleteObject(saved.handle); break;
    case ClipboardCopy::EnhMetafile: DeleteEnhMetaFile(static_cast<HENHMETAFILE>(saved.handle)); break;
    case ClipboardCopy::MetafilePicture:
        // The metafile's handle is stored inside the block, so it has to be read and deleted
        // before the block is freed.
        if (const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(saved.handle))) {
            DeleteMetaFile(picture->hMF);
            GlobalUnlock(saved.handle);
        }
        GlobalFree(saved.handle);
        break;
    }
}

void SavedClipboard::Save() {
    std::vector<unsigned> listed;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        listed.push_back(format);
    for (const FormatToSave& format : FormatsToSave(listed)) {
        // A format its owner renders on request is rendered now; one it cannot render gives nothing.
        HANDLE data = GetClipboardData(format.format);
        if (!data) continue;
        // A format that fails to copy is left out and the others are still saved.
        if (HANDLE copy = CopyOfFormat(data, format.copy)) saved_.push_back({format.format, format.copy, copy});
    }
}

void SavedClipboard::Restore() {
    for (const Saved& saved : saved_) {
        // Once SetClipboardData succeeds the system owns the handle; after a failure it is still
        // ours to free.
        if (!SetClipboardData(saved.format, saved.handle)) Free(saved);
    }
    // Every handle has now been given away or freed, so the list is emptied to keep the destructor
    // from freeing them again.
    saved_.clear();
}

}  // namespace ulmora::win32

#include "content/file_dialog.h"

#include <algorithm>

namespace ulmora {

Text FileDialogFailure(std::uint32_t error) {
    static const char digits[] = "0123456789ABCDEF";
    Text code;
    for (int shift = 12; shift >= 0; shift -= 4) code += static_cast<char16_t>(digits[(error >> shift) & 0xF]);
    return u"无法打开文件对话框（错误代码 0x" + code + u"）。";
}

namespace {

// A dialog that comes back this fast was never seen by the user; it is asked once more.
constexpr std::int32_t kUnseenDialogMs = 20;

int Show(FileDialogPlatform& platform, bool save, OpenFileRecord& record) {
    return save ? platform.ShowSaveDialog(record) : platform.ShowOpenDialog(record);
}

}  // namespace

Text FileDialog(FileDialogPlatform& platform, bool SaveDialog, TextView DialogTitle, TextView Filter,
                TextView InitialFile, TextView DefaultExt, TextView InitialDir) {
    if (InitialFile.size() > kFileNameRoom) {
        platform.ShowMessage(u"Filename Length Overflow", kMbIconExclamation,
                             platform.AppTitle() + u" - FileDialog Function");
        return {};
    }

    // Every "|" becomes the NUL separator; one more NUL closes the list (the string's own
    // terminator makes the second one the dialog needs).
    Text filter(Filter);
    std::replace(filter.begin(), filter.end(), u'|', u'\0');
    filter.push_back(u'\0');

    // The initial name padded with NULs to the room the dialog is told it has, and a NUL after it.
    Text nameBuffer(InitialFile);
    nameBuffer.resize(kFileNameRoom + 1, u'\0');

    Text titleBuffer(kFileNameRoom - 1, u' ');
    titleBuffer.push_back(u'\0');

    const Text initialDir(InitialDir);
    const Text dialogTitle(DialogTitle);
    const Text defaultExt(DefaultExt);

    OpenFileRecord record;
    record.hwndOwner = 0;
    record.hInstance = platform.AppInstance();
    record.lpstrFilter = filter.c_str();
    record.lpstrCustomFilter = nullptr;
    record.nMaxCustFilter = 0;
    record.nFilterIndex = 0;
    record.lpstrFile = nameBuffer.data();
    record.nMaxFile = kFileNameRoom;
    record.lpstrFileTitle = titleBuffer.data();
    record.nMaxFileTitle = kFileNameRoom;
    record.lpstrInitialDir = initialDir.c_str();
    record.lpstrTitle = dialogTitle.c_str();
    record.Flags = kFileDialogFlags;
    record.nFileOffset = 0;
    record.nFileExtension = 0;
    record.lpstrDefExt = defaultExt.c_str();
    record.lCustData = 0;
    record.lpfnHook = 0;
    record.lpTemplateName = nullptr;

    const std::uint32_t t0 = platform.TickCount();
    int r = Show(platform, SaveDialog, record);
    const std::uint32_t t1 = platform.TickCount();
    // The counter wraps at 2^32; the modular difference is the time the call took.
    if (static_cast<std::int32_t>(t1 - t0) < kUnseenDialogMs) {
        std::fill(nameBuffer.begin(), nameBuffer.end(), u'\0');
        r = Show(platform, SaveDialog, record);
    }
    if (r == 0) {
        // A dialog that failed would otherwise look like a click that did nothing.
        if (const std::uint32_t error = platform.DialogError(); error != 0)
            platform.ShowMessage(FileDialogFailure(error), 48, platform.AppTitle());
    }
    if (r != 1) return {};
    return Text(nameBuffer.c_str());
}

}  // namespace ulmora

#include "app/win32_elevation.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

// The user's temporary folder as the system gives it, with its closing backslash.
Text TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH + 1) return {};
    return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

Text ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return Text(reinterpret_cast<const char16_t*>(buffer.data()), length);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

void ElevationOnScreen::Attach(HWND owner, SaveTo saveTo) {
    owner_ = owner;
    saveTo_ = std::move(saveTo);
}

bool ElevationOnScreen::IsRestartScheme(const Text& path) {
    const Text folder = TemporaryFolder();
    return !folder.empty() && IsRestartFile(path, folder);
}

bool ElevationOnScreen::AskYesNo(const Text& question) {
    return MessageBoxW(owner_, W(question), W(kProgramTitle), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

std::optional<Text> ElevationOnScreen::SaveTemporaryScheme() {
    const Text folder = TemporaryFolder();
    if (folder.empty()) {
        ShowMessage(u"找不到临时文件夹，无法保存方案，没有重新启动。");
        return std::nullopt;
    }
    // A name no file has yet: the new program deletes exactly this file once it has read it.
    const DWORD start = GetTickCount();
    for (std::uint32_t serial = start; serial != start + 1000; ++serial) {
        const Text path = folder + RestartFileName(GetCurrentProcessId(), serial);
        if (GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES) continue;
        if (!saveTo_(path)) return std::nullopt;
        return path;
    }
    ShowMessage(u"临时文件夹里没有可用的文件名，无法保存方案，没有重新启动。");
    return std::nullopt;
}

ElevatedStart ElevationOnScreen::StartElevated(const Text& arguments) {
    const Text program = ProgramPath();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.hwnd = owner_;
    info.lpVerb = L"runas";
    info.lpFile = W(program);
    info.lpParameters = W(arguments);
    info.nShow = SW_SHOWNORMAL;
    if (!program.empty() && ShellExecuteExW(&info)) return {ElevatedStart::Outcome::Started, 0};
    const DWORD error = program.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    // The user said no to the system's prompt.
    if (error == ERROR_CANCELLED) return {ElevatedStart::Outcome::Declined, error};
    return {ElevatedStart::Outcome::Failed, error};
}

void ElevationOnScreen::RemoveFile(const Text& path) { DeleteFileW(W(path)); }

void ElevationOnScreen::CloseProgram() { PostMessageW(owner_, WM_CLOSE, 0, 0); }

void ElevationOnScreen::ShowMessage(const Text& text) {
    MessageBoxW(owner_, W(text), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace ulmora::win32

#include "app/win32_scheme.h"

#include "app/window_ids.h"
#include "content/win32_content.h"
#include "content/win32_scheme_file.h"
#include "platform/win32_text.h"
#include "app/command_line.h"

namespace ulmora::win32 {
namespace {

constexpr UINT kOpenCommand = ids::kOpenSchemeCommand;
constexpr UINT kSaveCommand = ids::kSaveSchemeCommand;
constexpr UINT kSaveAsCommand = ids::kSaveSchemeAsCommand;

bool IsMenuCommand(UINT id) { return id == kOpenCommand || id == kSaveCommand || id == kSaveAsCommand; }

}  // namespace

SchemeCommands::SchemeCommands(const SchemeParts& parts, LoadContent loadContent)
    : parts_(parts), loadContent_(std::move(loadContent)) {
    // An entry matches only with exactly its modifiers held: Ctrl+Shift+S is not Ctrl+S.
    ACCEL keys[] = {
        {FCONTROL | FVIRTKEY, 'O', kOpenCommand},
        {FCONTROL | FVIRTKEY, 'S', kSaveCommand},
        {FCONTROL | FSHIFT | FVIRTKEY, 'S', kSaveAsCommand},
    };
    accelerators_ = CreateAcceleratorTableW(keys, 3);  // without it only the menu opens and saves
}

SchemeCommands::~SchemeCommands() {
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

void SchemeCommands::AddMenuItems() {
    HMENU menu = GetSystemMenu(parts_.owner, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kOpenCommand, L"打开方案(&O)...\tCtrl+O");
    // No "...": once the window has a file it saves there without asking.
    AppendMenuW(menu, MF_STRING, kSaveCommand, L"保存方案(&V)\tCtrl+S");
    AppendMenuW(menu, MF_STRING, kSaveAsCommand, L"另存方案(&A)...\tCtrl+Shift+S");
    recent_.Attach(parts_.owner);
}

bool SchemeCommands::TranslateKeys(MSG& message) {
    if (!accelerators_ || !message.hwnd) return false;
    if (message.hwnd != parts_.owner && GetAncestor(message.hwnd, GA_ROOT) != parts_.owner) return false;
    return ::TranslateAcceleratorW(parts_.owner, accelerators_, &message) != 0;
}

bool SchemeCommands::IsOwnSysCommand(WPARAM command) {
    return IsMenuCommand(static_cast<UINT>(command & 0xFFF0)) || RecentMenu::IsOwnCommand(command);
}

bool SchemeCommands::IsOwnCommand(WPARAM wParam) {
    // Only commands of the accelerator table: a control's notification has another high word.
    return HIWORD(wParam) == 1 && IsMenuCommand(LOWORD(wParam));
}

void SchemeCommands::OnSysCommand(WPARAM command) {
    switch (static_cast<UINT>(command & 0xFFF0)) {
        case kOpenCommand:
            AskAndOpen();
            return;
        case kSaveCommand:
            Save();
            return;
        case kSaveAsCommand:
            AskAndSave();
            return;
        default:
            break;
    }
    // An entry of 最近的方案 opens as Ctrl+O would.
    if (const std::optional<Text> path = recent_.PathOf(command)) Open(*path);
}

std::optional<Text> SchemeCommands::Ask(bool save) {
    const ChosenPath chosen = AskSchemePath(parts_.owner, save, parts_.setup->SchemePath().value_or(Text()));
    if (!chosen.path && chosen.error != 0) ShowMessage(FileDialogFailure(chosen.error), MB_ICONEXCLAMATION);
    return chosen.path;
}

void SchemeCommands::AskAndOpen() {
    // No file is asked for that could not be opened anyway.
    if (SendingRuns()) {
        ShowMessage(Text(kStopBeforeOpening), MB_ICONEXCLAMATION);
        return;
    }
    if (const std::optional<Text> path = Ask(false)) Open(*path);
}

void SchemeCommands::Save() {
    // A file the window came from is replaced whole, as a save over it in the dialog would.
    if (const std::optional<Text> path = parts_.setup->SchemePath()) {
        if (SaveScheme(*path, *this)) CameFrom(*path);
        return;
    }
    AskAndSave();
}

void SchemeCommands::AskAndSave() {
    if (const std::optional<Text> path = Ask(true)) {
        if (SaveScheme(*path, *this)) CameFrom(*path);
    }
}

void SchemeCommands::Open(const Text& path) {
    switch (OpenScheme(path, *this)) {
        case OpenResult::Opened:
            CameFrom(path);
            break;
        case OpenResult::Gone:
            recent_.Missing(path);  // said so already; the list no longer offers it
            break;
        case OpenResult::NotOpened:
            break;
    }
}

void SchemeCommands::CameFrom(const Text& path) {
    parts_.setup->CameFrom(path);
    recent_.Opened(path);
    if (parts_.setupChanged) parts_.setupChanged();
}

void SchemeCommands::OpenPath(const Text& path) {
    if (IsSchemePath(path)) {
        Open(path);
    } else {
        loadContent_(path);
    }
}

void SchemeCommands::RunCommandLine(const Text& commandLine,
                                    const std::function<bool(const Text& path)>& removeAfterReading) {
    const StartRequest request = ParseStartRequest(commandLine);
    for (const Text& given : request.paths) {
        // The dialogs keep the current folder, but a path is made whole before anything else runs.
        const Text path = FullPath(given);
        if (IsSchemePath(path) && removeAfterReading && removeAfterReading(path)) {
            OpenScheme(path, *this);
            DeleteFileW(W(path));
        } else {
            OpenPath(path);
        }
    }
    if (request.start && parts_.start) parts_.start();
}

bool SchemeCommands::SendingRuns() { return parts_.sendingRuns && parts_.sendingRuns(); }

FileBytes SchemeCommands::ReadWholeFile(const Text& path) { return win32::ReadWholeFile(path); }

Text SchemeCommands::FromAnsi(std::string_view bytes) { return win32::FromAnsi(bytes); }

Scheme SchemeCommands::CurrentScheme() { return parts_.current ? parts_.current() : Scheme{}; }

void SchemeCommands::ApplyScheme(const Scheme& scheme) {
    if (parts_.apply) parts_.apply(scheme);
}

std::optional<Text> SchemeCommands::ReplaceFile(const Text& path, const std::string& bytes) {
    return ReplaceFileWhole(path, bytes);
}

void SchemeCommands::ShowMessage(const Text& text, unsigned style) {
    MessageBoxW(parts_.owner, W(text), W(kProgramTitle), style | MB_OK);
}

}  // namespace ulmora::win32

#include "ui/win32_delivery_menu.h"

#include <iterator>

#include "app/window_ids.h"
#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

struct Item {
    Delivery delivery;
    UINT command;
    const wchar_t* text;
};
constexpr Item kItems[] = {
    {Delivery::TypeCharacters, ids::kTypeCharactersCommand, L"逐字输入（推荐）"},
    {Delivery::SimulateKeys, ids::kSimulateKeysCommand, L"模拟按键"},
    {Delivery::Paste, ids::kPasteCommand, L"粘贴"},
    {Delivery::Background, ids::kBackgroundCommand, L"后台发送（不切换窗口）"},
};

}  // namespace

void DeliveryMenu::Attach(HWND window, WindowSetup& setup) {
    window_ = window;
    setup_ = &setup;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, ids::kDeliveryHeading, L"发送方式");
    for (const Item& item : kItems) AppendMenuW(menu, MF_STRING, item.command, item.text);
    ShowChoice();
}

bool DeliveryMenu::OnSysCommand(WPARAM command) {
    const UINT id = static_cast<UINT>(command & 0xFFF0);
    for (const Item& item : kItems) {
        if (item.command != id || !setup_) continue;
        const bool stored = setup_->ChooseDelivery(item.delivery);
        ShowChoice();
        if (!stored) {
            MessageBoxW(window_, L"发送方式已更改，但无法保存：下次启动时仍是原来的方式。", W(kProgramTitle),
                        MB_OK | MB_ICONEXCLAMATION);
        }
        return true;
    }
    return false;
}

void DeliveryMenu::ShowChoice() const {
    HMENU menu = window_ ? GetSystemMenu(window_, FALSE) : nullptr;
    if (!menu || !setup_) return;
    for (const Item& item : kItems) {
        if (item.delivery == setup_->ChosenDelivery())
            CheckMenuRadioItem(menu, kItems[0].command, kItems[std::size(kItems) - 1].command, item.command,
                               MF_BYCOMMAND);
    }
}

}  // namespace ulmora::win32

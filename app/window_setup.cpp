#include "app/window_setup.h"

namespace ulmora {

WindowSetup::WindowSetup(SettingsStore& defaults) : defaults_(defaults), settings_(LoadUserSettings(defaults)) {}

bool WindowSetup::ChooseDelivery(Delivery delivery) {
    settings_.delivery = delivery;
    // Stored even when it is the one in force: a choice in the menu is what later Ulmoras start with.
    return defaults_.WriteText(kDeliveryKey, Text(StoredNameOf(delivery)));
}

bool WindowSetup::ChooseRunSettings(const RunSettings& chosen) {
    RunSettings run = chosen;
    run.TitleContains = settings_.run.TitleContains;
    if (run == settings_.run) return true;
    settings_.run = run;
    // The dialog's values, all of them: a later Ulmora starts as the dialog showed.
    bool all = true;
    for (const NumberSetting& setting : RunSettingList()) {
        if (setting.key == kTitleContainsKey) continue;
        all = defaults_.WriteNumber(setting.key, setting.get(run)) && all;
    }
    return all;
}

bool WindowSetup::ChooseSendFormat(const SendFormat& chosen) {
    if (chosen == settings_.run.format) return true;
    settings_.run.format = chosen;
    return SaveSendFormat(chosen, defaults_);
}

bool WindowSetup::ChooseTitleContains(bool titleContains) {
    if (settings_.run.TitleContains == titleContains) return true;
    settings_.run.TitleContains = titleContains;
    return defaults_.WriteNumber(kTitleContainsKey, titleContains ? 1 : 0);
}

Text FileNameOf(TextView path) {
    const std::size_t separator = path.find_last_of(u"\\/");
    return Text(separator == TextView::npos ? path : path.substr(separator + 1));
}

Text SchemeTipLine(TextView path) { return u"方案：" + FileNameOf(path); }

}  // namespace ulmora

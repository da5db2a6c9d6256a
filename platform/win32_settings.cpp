#include "platform/win32_settings.h"

#include <windows.h>

#include <string>

namespace ulmora::win32 {
namespace {

const wchar_t kSettingsKey[] = L"Software\\Ulmora";
// A setting is a short name; anything longer was not written by this program.
constexpr DWORD kMaxValueBytes = 512;

// Widens byte by byte, which is right only for ASCII names.
std::wstring WideKey(std::string_view key) { return std::wstring(key.begin(), key.end()); }

}  // namespace

std::optional<ulmora::Text> ReadUserSetting(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    // Holds 257 units: 512 bytes of data and a spare zero. A text of 255 characters with its
    // terminating zero just fits; data over 512 bytes fails the query and reads as nothing.
    wchar_t buffer[kMaxValueBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    DWORD size = kMaxValueBytes;
    const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // The stored size may or may not count a terminating zero.
    std::size_t length = size / sizeof(wchar_t);
    while (length > 0 && buffer[length - 1] == L'\0') --length;
    // For ab stored with its zero, 6 bytes give 3 units, trimmed to 2.
    return ulmora::Text(reinterpret_cast<const char16_t*>(buffer), length);
}

bool WriteUserSetting(const wchar_t* name, const ulmora::Text& value) {
    HKEY key = nullptr;
    // Creates the key on first use and opens it after that.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::optional<ulmora::Text> ReadUserList(const wchar_t* name) {
    // Eight full paths fit many times over; anything larger was not written by this program.
    constexpr DWORD kMaxListBytes = 256 * 1024;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    std::optional<ulmora::Text> text;
    // Another Ulmora may write the value between the size and the read: then the read is tried again.
    for (int attempt = 0; attempt < 3 && !text; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        if ((type != REG_MULTI_SZ && type != REG_SZ) || size > kMaxListBytes) break;
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS || (type != REG_MULTI_SZ && type != REG_SZ)) break;
        text = ulmora::Text(reinterpret_cast<const char16_t*>(buffer.data()), size / sizeof(wchar_t));
    }
    RegCloseKey(key);
    return text;
}

bool WriteUserList(const wchar_t* name, const ulmora::Text& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // REG_MULTI_SZ ends with one more NUL after the last text's.
    const ulmora::Text stored = value + u'\0';
    const LONG result = RegSetValueExW(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                                       static_cast<DWORD>(stored.size() * sizeof(char16_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::optional<std::uint32_t> RegistrySettingsStore::ReadNumber(std::string_view key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return std::nullopt;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueExW(handle, WideKey(key).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    // A stored 0 is a real value, so failure is reported as an empty result instead.
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<Text> RegistrySettingsStore::ReadText(std::string_view key) {
    return ReadUserSetting(WideKey(key).c_str());
}

bool RegistrySettingsStore::WriteNumber(std::string_view key, std::uint32_t value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const DWORD dword = value;
    const LONG result =
        RegSetValueExW(handle, WideKey(key).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof(dword));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

bool RegistrySettingsStore::WriteText(std::string_view key, const Text& value) {
    return WriteUserSetting(WideKey(key).c_str(), value);
}

}  // namespace ulmora::win32

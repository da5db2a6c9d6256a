#pragma once
// The benchmarks that start Ulmora.exe with a 方案 of their own: the 方案 written, and Ulmora's
// stored settings, taken before and put back afterwards, so that a run leaves them as they were.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

inline constexpr wchar_t kUlmoraSettingsKey[] = L"Software\\Ulmora";

struct StoredSettings {
    bool existed = false;
    std::vector<std::pair<std::wstring, std::pair<DWORD, std::vector<BYTE>>>> values;

    void Take() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kUlmoraSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
        existed = true;
        for (DWORD i = 0;; ++i) {
            wchar_t name[16384];
            DWORD nameLength = 16384, type = 0, size = 0;
            if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            std::vector<BYTE> data(size);
            nameLength = 16384;
            if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
            values.push_back({name, {type, data}});
        }
        RegCloseKey(key);
    }
    void PutBack() const {
        RegDeleteTreeW(HKEY_CURRENT_USER, kUlmoraSettingsKey);
        if (!existed) return;
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kUlmoraSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        for (const auto& [name, value] : values)
            RegSetValueExW(key, name.c_str(), 0, value.first, value.second.data(), static_cast<DWORD>(value.second.size()));
        RegCloseKey(key);
    }
};

// Writes a benchmark's 方案 (or any text) whole to `path`; the path, or nothing when it could not.
inline std::wstring WriteBenchFile(const std::wstring& path, const std::string& text) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok ? path : std::wstring();
}

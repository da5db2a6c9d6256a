#pragma once
// A settings store in memory, in place of the registry: it keeps what it is given, the kind
// included, counts the writes and can be told to refuse them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/user_settings.h"

namespace ulmora::testing {

class MemorySettingsStore final : public SettingsStore {
public:
    std::map<std::string, std::variant<std::uint32_t, Text>> values;
    bool refuseWrites = false;
    int writes = 0;

    std::optional<std::uint32_t> ReadNumber(std::string_view key) override {
        const auto found = values.find(std::string(key));
        if (found == values.end() || !std::holds_alternative<std::uint32_t>(found->second)) return std::nullopt;
        return std::get<std::uint32_t>(found->second);
    }
    std::optional<Text> ReadText(std::string_view key) override {
        const auto found = values.find(std::string(key));
        if (found == values.end() || !std::holds_alternative<Text>(found->second)) return std::nullopt;
        return std::get<Text>(found->second);
    }
    bool WriteNumber(std::string_view key, std::uint32_t value) override {
        ++writes;
        if (refuseWrites) return false;
        values[std::string(key)] = value;
        return true;
    }
    bool WriteText(std::string_view key, const Text& value) override {
        ++writes;
        if (refuseWrites) return false;
        values[std::string(key)] = value;
        return true;
    }
};

}  // namespace ulmora::testing

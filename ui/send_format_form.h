#pragma once
// The fields of the 发送格式 dialog, filled and read without Win32: the keys before each message,
// the pause after them, the keys after it and the longest message, in that order.
#include <cstddef>
#include <optional>

#include "engine/text.h"
#include "engine/user_settings.h"

namespace ulmora {

struct SendFormatFields {
    Text before;
    Text beforePause;
    Text after;
    Text maxLength;

    friend bool operator==(const SendFormatFields&, const SendFormatFields&) = default;
};

// The fields in the dialog's order, for the focus to go back to the one that is wrong.
enum class SendFormatField : std::uint8_t { Before, BeforePause, After, MaxLength };

// The fields showing the format: the key strings as they are, the numbers in plain digits.
SendFormatFields SendFormatFieldsOf(const SendFormat& format);

struct SendFormatEntry {
    std::optional<SendFormat> format;  // set when every field holds a usable value
    SendFormatField badField = SendFormatField::Before;  // otherwise the first that does not,
    Text problem;                                        // and what to tell the user
};

// The format the fields hold, or the first field that is wrong: a key string that cannot be read
// ("{ENTR}", an open brace; one too long to be stored or holding a line break), a number that is no
// whole number in its range. The key strings are taken exactly as typed, spaces included ("/y ").
SendFormatEntry ReadSendFormatFields(const SendFormatFields& fields);

}  // namespace ulmora

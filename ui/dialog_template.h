#pragma once
// A dialog template (DIALOGEX, as the resource compiler writes it) read and rewritten as bytes, so
// that a dialog can open in the font the rest of the window uses: the system's message font, which
// differs from one system and language to the next and which no resource script can name.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/text.h"

namespace ulmora {

struct DialogFont {
    std::uint16_t points = 0;
    std::uint16_t weight = 0;
    bool italic = false;
    std::uint8_t charset = 0;
    Text face;

    friend bool operator==(const DialogFont&, const DialogFont&) = default;
};

// The font the template names; nothing when it names none or is no whole DIALOGEX template.
std::optional<DialogFont> DialogTemplateFont(std::span<const std::uint8_t> dialog);

// The same template with this font (DS_SETFONT on, DS_FIXEDSYS off); its controls unchanged, each
// still on a four-byte boundary. Nothing when the bytes are no whole DIALOGEX template.
std::optional<std::vector<std::uint8_t>> WithDialogFont(std::span<const std::uint8_t> dialog, const DialogFont& font);

}  // namespace ulmora

/*
 * Finds the font fields and the first control in a DIALOGEX template, then reports the font or
 * builds a copy that names another one. Both public functions go through Parse, which steps over
 * the variable-length menu, class and title with bounds-checked reads and returns offsets in a
 * Layout. WithDialogFont splices at those offsets: the bytes before the font, new font fields,
 * padding, then the controls as they were. The input is never changed, and a failed read ends in
 * nullopt.
 */
#include "ui/dialog_template.h"

#include <cstddef>

namespace ulmora {
namespace {

// The fixed head of a DLGTEMPLATEEX: version, signature, help id, extended style, style, item
// count and the four coordinates. All values are little-endian.
constexpr std::size_t kStyleOffset = 12;
constexpr std::size_t kItemCountOffset = 16;
constexpr std::size_t kHeadSize = 26;
constexpr std::uint32_t kSetFont = 0x40;   // DS_SETFONT
constexpr std::uint32_t kFixedSys = 0x08;  // DS_FIXEDSYS (with DS_SETFONT: DS_SHELLFONT)

// Little-endian reads that return false instead of going past the end. The span is borrowed, so
// the bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Word(std::size_t at, std::uint16_t& value) const {
        if (at + 2 > bytes_.size()) return false;
        value = static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
        return true;
    }
    bool Dword(std::size_t at, std::uint32_t& value) const {
        std::uint16_t low = 0, high = 0;
        if (!Word(at, low) || !Word(at + 2, high)) return false;
        value = low | static_cast<std::uint32_t>(high) << 16;
        return true;
    }
    // A zero-terminated UTF-16 string at `at`; `end` goes past its zero.
    bool String(std::size_t at, Text* text, std::size_t& end) const {
        for (std::uint16_t c = 0;; at += 2) {
            if (!Word(at, c)) return false;
            if (c == 0) break;
            if (text) *text += static_cast<char16_t>(c);
        }
        end = at + 2;
        return true;
    }
    // A menu or class: nothing (one zero), an ordinal (0xFFFF and a number) or a string.
    bool NameOrOrdinal(std::size_t at, std::size_t& end) const {
        std::uint16_t first = 0;
        if (!Word(at, first)) return false;
        // The marker and its number take four bytes, and so far only the marker is known to be
        // there. A first word of zero goes to String, which takes it as an empty string and ends
        // two bytes on.
        if (first == 0xFFFF) {
            end = at + 4;
            return end <= bytes_.size();
        }
        return String(at, nullptr, end);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

struct Layout {
    std::uint32_t style = 0;
    std::size_t fontAt = 0;   // where the font fields start (or would start)
    std::size_t itemsAt = 0;  // the first control, on a four-byte boundary
    std::optional<DialogFont> font;
};

std::optional<Layout> Parse(std::span<const std::uint8_t> dialog) {
    const Reader read(dialog);
    std::uint16_t version = 0, signature = 0, items = 0;
    Layout layout;
    if (!read.Word(0, version) || !read.Word(2, signature) || version != 1 || signature != 0xFFFF) return std::nullopt;
    // The reads reach only byte 18. The coordinates are skipped unread, so the size test has to
    // cover the rest of the head.
    if (!read.Dword(kStyleOffset, layout.style) || !read.Word(kItemCountOffset, items) || dialog.size() < kHeadSize)
        return std::nullopt;
    std::size_t at = kHeadSize;
    // `at` can be both start and end because the readers take the start by value. The three calls
    // must keep the template's order: menu, class, title.
    if (!read.NameOrOrdinal(at, at) || !read.NameOrOrdinal(at, at) || !read.String(at, nullptr, at)) return std::nullopt;
    layout.fontAt = at;
    // Without DS_SETFONT the template holds no font fields: `at` stays at fontAt, and the layout's
    // font stays empty.
    if (layout.style & kSetFont) {
        DialogFont font;
        std::uint16_t italicAndCharset = 0;
        if (!read.Word(at, font.points) || !read.Word(at + 2, font.weight) || !read.Word(at + 4, italicAndCharset) ||
            !read.String(at + 6, &font.face, at))
            return std::nullopt;
        // Two single bytes read as one word, italic in the low half: 0x8601 gives italic and
        // charset 0x86.
        font.italic = (italicAndCharset & 0xFF) != 0;
        font.charset = static_cast<std::uint8_t>(italicAndCharset >> 8);
        layout.font = font;
    }
    // Rounds up to a multiple of four: 62 becomes 64, and 64 stays.
    layout.itemsAt = (at + 3) & ~std::size_t{3};
    // A template without controls may end right after its head.
    if (layout.itemsAt > dialog.size() && !(items == 0 && at == dialog.size())) return std::nullopt;
    // Keeps the offset inside the bytes, so that copying from itemsAt to the end copies nothing
    // rather than starting past the end.
    if (layout.itemsAt > dialog.size()) layout.itemsAt = dialog.size();
    return layout;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::optional<DialogFont> DialogTemplateFont(std::span<const std::uint8_t> dialog) {
    const std::optional<Layout> layout = Parse(dialog);
    return layout ? layout->font : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> WithDialogFont(std::span<const std::uint8_t> dialog, const DialogFont& font) {
    const std::optional<Layout> layout = Parse(dialog);
    if (!layout) return std::nullopt;
    std::vector<std::uint8_t> out(dialog.begin(), dialog.begin() + static_cast<std::ptrdiff_t>(layout->fontAt));
    // Both bits matter: DS_SETFONT announces the fields written below, and a DS_FIXEDSYS left on
    // would make it DS_SHELLFONT. A style with 0x48 set keeps only 0x40 of the two.
    const std::uint32_t style = (layout->style | kSetFont) & ~kFixedSys;
    // These four bytes exist because fontAt is never below kHeadSize.
    for (int i = 0; i < 4; ++i) out[kStyleOffset + i] = static_cast<std::uint8_t>(style >> (8 * i));
    PutWord(out, font.points);
    PutWord(out, font.weight);
    out.push_back(font.italic ? 1 : 0);
    out.push_back(font.charset);
    for (const char16_t c : font.face) PutWord(out, c);
    PutWord(out, 0);
    while (out.size() % 4 != 0) out.push_back(0);
    // The new face may be longer or shorter than the old one, so the controls can move. They move
    // by a multiple of four, since itemsAt and the padded size are both multiples of four, and so
    // keep their alignment.
    out.insert(out.end(), dialog.begin() + static_cast<std::ptrdiff_t>(layout->itemsAt), dialog.end());
    return out;
}

}  // namespace ulmora

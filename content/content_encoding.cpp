/*
 * Tells which encoding a block of bytes is in and converts UTF-8 and UTF-16 bytes to UTF-16 text,
 * and text back to UTF-8. Detection looks at the leading mark first and at the content second.
 * Validation and decoding of UTF-8 share one stepping function, so they agree on what is well
 * formed. The conversions never fail: malformed input becomes U+FFFD and reading goes on. No state
 * is kept between calls.
 */
#include "content/content_encoding.h"

namespace ulmora {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// One step of UTF-8: the well-formed sequence at the start of bytes, or the maximal part of an
// ill-formed one (at least one byte), which stands for one U+FFFD.
struct Utf8Step {
    std::size_t length;
    bool wellFormed;
    char32_t codePoint;
};

// Needs at least one byte, since the lead is read unchecked. The length returned is never zero,
// which is what lets the callers' loops end.
Utf8Step NextUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {1, true, lead};
    // How many continuation bytes follow, and the range the first of them must lie in: this keeps
    // out overlong forms, surrogates and code points above U+10FFFF.
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false, 0};
    }
    std::size_t at = 1;
    for (std::size_t k = 0; k < need; ++k, ++at) {
        if (at >= bytes.size()) return {at, false, 0};
        const auto b = static_cast<unsigned char>(bytes[at]);
        // The offending byte is left out of the length, so the next step reads it as a lead: E4 BD
        // 41 gives one U+FFFD for the first two bytes, then "A".
        if (b < low || b > high) return {at, false, 0};
        cp = (cp << 6) | (b & 0x3F);
        // Only the first continuation byte has a narrowed range; later ones may be anything from
        // 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    return {at, true, cp};
}

void AppendCodePoint(char32_t cp, Text& out) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give D83D and the lower ten,
        // 0x200, give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// substr stops at the end of the data, so input shorter than the mark simply compares unequal.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        if (static_cast<unsigned char>(bytes[0]) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        const Utf8Step step = NextUtf8(bytes);
        if (!step.wellFormed) return false;
        bytes.remove_prefix(step.length);
    }
    return true;
}

// The second value is the length of the mark found, 0 without one. A single ill-formed sequence in
// unmarked bytes is enough to choose the code page.
ContentFormat DetectContentFormat(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return {ContentEncoding::Utf8, 3};
    if (StartsWith(bytes, "\xFF\xFE")) return {ContentEncoding::Utf16LE, 2};
    if (StartsWith(bytes, "\xFE\xFF")) return {ContentEncoding::Utf16BE, 2};
    // Pure ASCII reads the same in every one of them; it stays with the code page.
    if (!IsAscii(bytes) && IsWellFormedUtf8(bytes)) return {ContentEncoding::Utf8, 0};
    return {ContentEncoding::Ansi, 0};
}

// A leading mark is not skipped: EF BB BF decodes to U+FEFF like any other character.
Text DecodeUtf8(std::string_view bytes) {
    Text out;
    // Enough for any input, as no step yields more units than it takes bytes; four bytes make at
    // most two units.
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Step step = NextUtf8(bytes);
        if (step.wellFormed) {
            AppendCodePoint(step.codePoint, out);
        } else {
            out.push_back(kReplacement);
        }
        bytes.remove_prefix(step.length);
    }
    return out;
}

std::string EncodeUtf8(TextView text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            const bool paired = cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (paired) {
                // The increment consumes the low half too, so the loop doesn't meet it again as a
                // lone surrogate.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
            } else {
                cp = kReplacement;
            }
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

Text DecodeUtf16(std::string_view bytes, bool bigEndian) {
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    Text out;
    // The extra unit is for the U+FFFD that stands for an odd last byte.
    out.reserve(units + 1);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char16_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out.push_back(unit);
                out.push_back(next);
                ++i;
                continue;
            }
        }
        // When a high surrogate has no partner, only that unit is replaced; the one after it is
        // read afresh on the next pass.
        out.push_back(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    if (bytes.size() % 2 != 0) out.push_back(kReplacement);
    return out;
}

}  // namespace ulmora

/*
 * Feeds FormatsToSave lists of clipboard format numbers and compares the formats it keeps, each
 * paired with the way to copy it. The order of a list carries meaning: the first member of a
 * family counts as the one put there, and the related forms after it are dropped. PrintTo serves
 * only the failure messages.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "delivery/clipboard_formats.h"

namespace ulmora {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below.
void PrintTo(const FormatToSave& f, std::ostream* os) {
    *os << "format " << f.format << " copy " << static_cast<int>(f.copy);
}

namespace {

using Saves = std::vector<FormatToSave>;

// Order decides within a family: Bitmap, Dib, DibV5, Palette keeps the bitmap alone, while
// Palette, Dib, Bitmap keeps the palette and the DIB and drops the bitmap.
TEST(FormatsToSave, ShouldSaveWhatWasPutThere_OnceAFamily_AndLeaveWhatCannotBeCopied) {
    constexpr unsigned kLocale = 16, kHdrop = 15, kHtml = 0xC123, kGdiObject = 0x300;
    struct Case {
        const char* name;
        std::vector<unsigned> listed;
        Saves expected;
    };
    const Case cases[] = {
        {"Unicode text put there; the ANSI and OEM forms are the system's",
         {cf::UnicodeText, kLocale, cf::Text, cf::OemText},
         {{cf::UnicodeText, ClipboardCopy::Memory}, {kLocale, ClipboardCopy::Memory}}},
        {"ANSI text put there first", {cf::Text, cf::UnicodeText}, {{cf::Text, ClipboardCopy::Memory}}},
        {"a bitmap handle, its DIBs and palette made from it",
         {cf::Bitmap, cf::Dib, cf::DibV5, cf::Palette},
         {{cf::Bitmap, ClipboardCopy::Bitmap}}},
        {"a palette put before its DIB is its own",
         {cf::Palette, cf::Dib, cf::Bitmap},
         {{cf::Palette, ClipboardCopy::Palette}, {cf::Dib, ClipboardCopy::Memory}}},
        {"metafiles: the enhanced one put there, the picture made from it",
         {cf::EnhMetafile, cf::MetafilePict},
         {{cf::EnhMetafile, ClipboardCopy::EnhMetafile}}},
        {"a metafile picture put there", {cf::MetafilePict, cf::EnhMetafile},
         {{cf::MetafilePict, ClipboardCopy::MetafilePicture}}},
        {"registered formats, files and the GDI-object range are memory; owner display and private are left",
         {kHtml, cf::OwnerDisplay, 0x201, kHdrop, kGdiObject, cf::DspBitmap, cf::UnicodeText},
         {{kHtml, ClipboardCopy::Memory}, {kHdrop, ClipboardCopy::Memory}, {kGdiObject, ClipboardCopy::Memory},
          {cf::DspBitmap, ClipboardCopy::Bitmap}, {cf::UnicodeText, ClipboardCopy::Memory}}},
        {"a format listed twice is saved once", {kHtml, kHtml}, {{kHtml, ClipboardCopy::Memory}}},
        {"an empty clipboard", {}, {}},
    };
    for (const Case& c : cases) {
        // Saves are compared as vectors, so the order of the result counts too.
        EXPECT_EQ(FormatsToSave(c.listed), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ulmora

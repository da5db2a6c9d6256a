#include "ui/dialog_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ulmora {
namespace {

// A DIALOGEX template written the way the resource compiler writes one.
class TemplateBytes {
public:
    std::vector<std::uint8_t> bytes;

    void Word(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Dword(std::uint32_t v) {
        Word(static_cast<std::uint16_t>(v & 0xFFFF));
        Word(static_cast<std::uint16_t>(v >> 16));
    }
    void String(TextView text) {
        for (char16_t c : text) Word(c);
        Word(0);
    }
    void Align() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
};

constexpr std::uint32_t kSetFont = 0x40, kFixedSys = 0x08, kPopup = 0x80000000, kCaption = 0x00C00000;

struct Built {
    std::vector<std::uint8_t> bytes;
    std::size_t itemsAt;
};

// A dialog with a menu ordinal, a class name, a title, an optional font and two controls.
Built MakeDialog(std::uint32_t style, const DialogFont* font) {
    TemplateBytes t;
    t.Word(1);
    t.Word(0xFFFF);
    t.Dword(0);           // help id
    t.Dword(0);           // extended style
    t.Dword(style);
    t.Word(2);            // controls
    for (int i = 0; i < 4; ++i) t.Word(static_cast<std::uint16_t>(10 * i));
    t.Word(0xFFFF);       // menu by ordinal
    t.Word(7);
    t.String(u"MyDlg");   // class by name
    t.String(u"运行设置");
    if (font) {
        t.Word(font->points);
        t.Word(font->weight);
        t.bytes.push_back(font->italic);
        t.bytes.push_back(font->charset);
        t.String(font->face);
    }
    t.Align();
    const std::size_t itemsAt = t.bytes.size();
    for (std::uint16_t id : {201, 202}) {
        t.Dword(0);
        t.Dword(0);
        t.Dword(0x50010000);
        for (int i = 0; i < 4; ++i) t.Word(static_cast<std::uint16_t>(id + i));
        t.Dword(id);
        t.Word(0xFFFF);
        t.Word(0x0081);   // an edit
        t.String(id == 201 ? u"x" : u"");
        t.Word(0);        // no creation data
        t.Align();
    }
    return {t.bytes, itemsAt};
}

std::uint32_t StyleOf(const std::vector<std::uint8_t>& bytes) {
    return bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<std::uint32_t>(bytes[15]) << 24;
}

TEST(DialogTemplate, TheFont_ShouldBeReplaced_AndTheControlsKeptOnTheirBoundary) {
    const DialogFont song{9, 400, false, 134, u"宋体"};
    const DialogFont message{8, 700, true, 1, u"Microsoft YaHei UI"};
    for (const std::uint32_t style : {kPopup | kCaption | kSetFont, kPopup | kSetFont | kFixedSys, kPopup | kCaption}) {
        const bool hasFont = style & kSetFont;
        const Built dialog = MakeDialog(style, hasFont ? &song : nullptr);
        EXPECT_EQ(DialogTemplateFont(dialog.bytes), hasFont ? std::optional<DialogFont>(song) : std::nullopt);

        const std::optional<std::vector<std::uint8_t>> patched = WithDialogFont(dialog.bytes, message);
        ASSERT_TRUE(patched.has_value()) << style;
        EXPECT_EQ(DialogTemplateFont(*patched), message);
        EXPECT_EQ(StyleOf(*patched), (style | kSetFont) & ~kFixedSys);
        // Everything before the style and between the style and the font is as it was.
        EXPECT_TRUE(std::equal(dialog.bytes.begin(), dialog.bytes.begin() + 12, patched->begin()));
        // The controls are the same bytes, starting on a four-byte boundary.
        const std::size_t controls = dialog.bytes.size() - dialog.itemsAt;
        ASSERT_GE(patched->size(), controls);
        EXPECT_EQ((patched->size() - controls) % 4, 0u);
        EXPECT_TRUE(std::equal(dialog.bytes.begin() + static_cast<std::ptrdiff_t>(dialog.itemsAt), dialog.bytes.end(),
                               patched->end() - static_cast<std::ptrdiff_t>(controls)));
    }
}

TEST(DialogTemplate, BytesThatAreNoWholeDialogEx_ShouldBeLeftAlone) {
    const DialogFont font{9, 400, false, 1, u"Tahoma"};
    const Built dialog = MakeDialog(kPopup | kSetFont, &font);
    std::vector<std::uint8_t> oldStyle = dialog.bytes;
    oldStyle[2] = 0;  // a DLGTEMPLATE, not a DLGTEMPLATEEX
    std::vector<std::uint8_t> cut(dialog.bytes.begin(), dialog.bytes.begin() + 40);  // ends inside the title
    for (const std::vector<std::uint8_t>& bytes : {oldStyle, cut, std::vector<std::uint8_t>{}}) {
        EXPECT_FALSE(DialogTemplateFont(bytes).has_value());
        EXPECT_FALSE(WithDialogFont(bytes, font).has_value());
    }
}

}  // namespace
}  // namespace ulmora

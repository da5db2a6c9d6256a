// The 发送格式 dialog's fields: the format shows as typed and reads back equal; the first wrong
// field is named with its message; the key strings are kept exactly, spaces included.
#include "ui/send_format_form.h"

#include <gtest/gtest.h>

#include <string>

namespace ulmora {
namespace {

TEST(SendFormatForm, AFormat_ShouldShowInItsFields_AndReadBackEqual) {
    EXPECT_EQ(SendFormatFieldsOf(SendFormat{}), (SendFormatFields{u"", u"0", u"{ENTER}", u"0"}));
    const SendFormat formats[] = {
        SendFormat{},
        {u"{ENTER}", 5'000, u"^{ENTER}", 10'000},
        {u" /y ", 0, u"", 20},  // spaces kept; nothing after a message
        {u"+(ab){TAB 3}~%{F4}", 1, u"~", 0},
    };
    for (const SendFormat& format : formats) {
        const SendFormatEntry entry = ReadSendFormatFields(SendFormatFieldsOf(format));
        ASSERT_TRUE(entry.format.has_value());
        EXPECT_EQ(*entry.format, format);
    }
    // Numbers as a Chinese user types them, as in 运行设置.
    EXPECT_EQ(ReadSendFormatFields({u"", u" ２００ ", u"{ENTER}", u"３０"}).format, (SendFormat{u"", 200, u"{ENTER}", 30}));
}

TEST(SendFormatForm, TheFirstWrongField_ShouldBeNamedWithItsMessage) {
    const Text notBefore = u"“每行之前按”不是正确的按键写法。";
    const Text notAfter = u"“每行之后按”不是正确的按键写法。";
    const Text pauseRange = u"请输入 0 到 5000 之间的整数。";
    const Text lengthRange = u"请输入 0 到 10000 之间的整数。";
    struct Case {
        SendFormatFields fields;
        SendFormatField bad;
        Text problem;
    };
    const Case cases[] = {
        {{u"{ENTR}", u"0", u"{ENTER}", u"0"}, SendFormatField::Before, notBefore},
        {{u"{ENTER", u"0", u"{ENTER}", u"0"}, SendFormatField::Before, notBefore},  // an open brace
        {{u"100%", u"0", u"{ENTER}", u"0"}, SendFormatField::Before, notBefore},    // a modifier with no key
        {{Text(kMaxFormatKeys + 1, u'a'), u"0", u"{ENTER}", u"0"}, SendFormatField::Before, notBefore},
        {{u"", u"5001", u"{ENTER}", u"0"}, SendFormatField::BeforePause, pauseRange},
        {{u"", u"", u"{ENTER}", u"0"}, SendFormatField::BeforePause, pauseRange},
        {{u"", u"-1", u"{ENTER}", u"0"}, SendFormatField::BeforePause, pauseRange},
        {{u"", u"0", u"{", u"0"}, SendFormatField::After, notAfter},
        {{u"", u"0", u"^{ENTR}", u"0"}, SendFormatField::After, notAfter},
        {{u"", u"0", u"a\nb", u"0"}, SendFormatField::After, notAfter},
        {{u"", u"0", u"{ENTER}", u"10001"}, SendFormatField::MaxLength, lengthRange},
        {{u"", u"0", u"{ENTER}", u"1.5"}, SendFormatField::MaxLength, lengthRange},
        // Two wrong: the first in the dialog's order.
        {{u"", u"abc", u"{", u"x"}, SendFormatField::BeforePause, pauseRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields.before.begin(), c.fields.before.end()) + " | " +
                     std::string(c.fields.beforePause.begin(), c.fields.beforePause.end()) + " | " +
                     std::string(c.fields.after.begin(), c.fields.after.end()));
        const SendFormatEntry entry = ReadSendFormatFields(c.fields);
        EXPECT_FALSE(entry.format.has_value());
        EXPECT_EQ(entry.badField, c.bad);
        EXPECT_EQ(entry.problem, c.problem);
    }
}

}  // namespace
}  // namespace ulmora

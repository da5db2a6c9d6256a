#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/text.h"

namespace ulmora {
namespace {

TEST(NumberText, ShouldWriteEveryWidthAndSignInPlainDigits) {
    EXPECT_EQ(NumberText(0), u"0");
    EXPECT_EQ(NumberText(7u), u"7");
    EXPECT_EQ(NumberText(10), u"10");
    EXPECT_EQ(NumberText(1000000), u"1000000");
    EXPECT_EQ(NumberText(std::uint8_t{255}), u"255");
    EXPECT_EQ(NumberText(std::numeric_limits<std::uint32_t>::max()), u"4294967295");
    EXPECT_EQ(NumberText(std::numeric_limits<std::uint64_t>::max()), u"18446744073709551615");
    EXPECT_EQ(NumberText(-1), u"-1");
    EXPECT_EQ(NumberText(-40), u"-40");
    EXPECT_EQ(NumberText(std::numeric_limits<std::int32_t>::min()), u"-2147483648");
    EXPECT_EQ(NumberText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(NumberText(std::numeric_limits<std::int64_t>::max()), u"9223372036854775807");
}

TEST(AsciiCase, ShouldChangeOnlyTheLettersAToZ) {
    struct Case {
        char16_t c, lower, upper;
    };
    const Case cases[] = {
        {u'A', u'a', u'A'}, {u'Z', u'z', u'Z'}, {u'a', u'a', u'A'}, {u'z', u'z', u'Z'}, {u'm', u'm', u'M'},
        // the neighbours of the letters in ASCII
        {u'@', u'@', u'@'}, {u'[', u'[', u'['}, {u'`', u'`', u'`'}, {u'{', u'{', u'{'},
        {u'0', u'0', u'0'}, {u'/', u'/', u'/'},
        // letters beyond ASCII keep their case: Latin-1, full-width, Cyrillic, Chinese
        {u'\u00C4', u'\u00C4', u'\u00C4'}, {u'\u00E4', u'\u00E4', u'\u00E4'}, {u'\uFF21', u'\uFF21', u'\uFF21'},
        {u'\u0416', u'\u0416', u'\u0416'}, {u'喊', u'喊', u'喊'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(AsciiLower(c.c), c.lower);
        EXPECT_EQ(AsciiUpper(c.c), c.upper);
    }
}

}  // namespace
}  // namespace ulmora

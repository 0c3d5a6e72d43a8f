#include "platform/android/Utf16.h"

#include <gtest/gtest.h>

namespace {

using platform::utf8ToUtf16;

TEST(Utf16Test, ConvertsWellFormedTextAndReplacesEachMalformedStretch) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"donut", u"donut"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"cr\xC3\xA8me", u"cr\u00E8me"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF0\x9F\x8D\xA9", u"\U0001F369"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        // A stray continuation byte and bytes that never start a sequence.
        {"\x80", u"\uFFFD"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xF5\x80", u"\uFFFD\uFFFD"},
        // Overlong forms.
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // An encoded surrogate, and a code point past U+10FFFF.
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Sequences cut short, by the end of the text or by the next character.
        {"\xF0\x9F\x8D", u"\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},
        {"\xF0\x9F\x8D"
         "A",
         u"\uFFFDA"},
        {"\xE2\xF0\x9F\x8D\xA9", u"\uFFFD\U0001F369"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
}

TEST(Utf16Test, JavaTextBecomesUtf8AndALoneSurrogateAReplacement) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"/data/user/0/com.quillarbo/files", "/data/user/0/com.quillarbo/files"},
        {u"cr\u00E8me \u751C", "cr\xC3\xA8me \xE7\x94\x9C"},
        {u"\U0001F369", "\xF0\x9F\x8D\xA9"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // A high surrogate at the end, before another character, and a low one alone.
        {std::u16string(1, char16_t(0xD83C)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83C), u'a'}, "\xEF\xBF\xBD"
                                                 "a"},
        {std::u16string{char16_t(0xDF69), u'a'}, "\xEF\xBF\xBD"
                                                 "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::utf16ToUtf8(c.utf16), c.utf8) << testing::PrintToString(c.utf8);
}

} // namespace

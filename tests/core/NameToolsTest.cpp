/*
 * Checks the helpers that make and judge domain labels: number to text in a chosen base, random
 * names, the table of known endings, the test for queryable labels, and the conversion of
 * international names to their query form and back for display. The random names draw on one
 * shared generator, so two tests seed it before they draw and another has four threads use it
 * together. Most of the checks are tables of an input and its expected result.
 */
#include "util/NameTools.h"
#include "engine/Extensions.h"
#include "util/IdnName.h"
#include "util/SharedRandom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

TEST(IntToBaseStr, Table)
{
    struct Case {
        long long value;
        int minLength;
        int base;
        const char *alphabet;
        const char *pad;
        const char *expected;
    };
    // Digits are looked up by position in the alphabet, and the pad fills the left side up to
    // minLength. For 5 in base 3 the digits are 1 and 2, which "xy0" turns into 'y' and '0', and
    // the pad "x" makes "xy0". For 25 in base 26 the one digit is 'Z', padded with "A" to "AZ".
    const Case cases[] = {
        {0, 6, 10, "0123456789", "0", "000000"}, {99, 6, 10, "0123456789", "0", "000099"},
        {0, 0, 10, "", "0", "0"},                                       // value 0 writes one digit
        {1234567, 3, 10, "", "0", "1234567"},                           // longer than MinLength, never cut
        {-42, 4, 10, "", "0", "0042"},                                  // absolute value
        {25, 2, 26, "", "A", "AZ"},                                     // base 26 without alphabet: letters
        {35, 1, 36, "", "0", "Z"},                                      // digits then letters
        {5, 3, 3, "xy0", "x", "xy0"}, {64, 6, 2, "ab", "a", "baaaaaa"}, // 7 characters for a two-letter list
        {3, 2, 26, "", "", "D"},                                        // an empty pad adds nothing
        {0, 3, 1, "x", "x", "xxx"},                                     // base 1 writes the value 0 ...
        {1, 3, 1, "x", "x", "xxxx"},                                    // ... and nothing else fits
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IntToBaseStr(c.value, c.minLength, c.base, c.alphabet, c.pad), c.expected)
            << "value " << c.value << " base " << c.base;
    }
}

TEST(RandomName, KindsLengthsAndRepeats)
{
    SharedRandom::Seed(1);
    EXPECT_EQ(RandomName(0, 0, 0), "");
    EXPECT_EQ(RandomName(5, 0, 7), ""); // unknown kind gives no character
    EXPECT_EQ(RandomName(5, 0, 3, ""), "");

    // The second argument counts extra copies of the drawn text: two letters, then the same two
    // twice more, make 2 * (1 + 2) = 6 characters.
    const std::string repeated = RandomName(2, 2, 0);
    ASSERT_EQ(repeated.size(), 6u);
    EXPECT_EQ(repeated.substr(0, 2), repeated.substr(2, 2));
    EXPECT_EQ(repeated.substr(0, 2), repeated.substr(4, 2));

    for (int i = 0; i < 200; ++i) {
        for (char c : RandomName(8, 0, 0))
            EXPECT_TRUE(c >= 'a' && c <= 'z');
        // The third argument picks the character set: 0 gives small letters, 1 digits, 2 a mix of
        // both and 3 the characters passed as the fourth argument.
        for (char c : RandomName(8, 0, 1))
            EXPECT_TRUE(c >= '0' && c <= '9');
        for (char c : RandomName(8, 0, 3, "Xy-"))
            EXPECT_NE(std::string("Xy-").find(c), std::string::npos);
    }
}

TEST(RandomName, MixedKindIsADigitElevenTimesInThirtySix)
{
    SharedRandom::Seed(7);
    int digits = 0;
    const int total = 360000;
    for (int i = 0; i < total / 8; ++i) {
        for (char c : RandomName(8, 0, 2)) {
            if (c >= '0' && c <= '9')
                ++digits;
            else
                EXPECT_TRUE(c >= 'a' && c <= 'z');
        }
    }
    // An even draw from 36 characters would give 10/36, about 0.278, while 11/36 is about 0.306.
    // The tolerance of 0.01 is narrow enough to tell the two apart, and with 360000 characters
    // chance moves the share by less than 0.001 as a rule.
    const double share = static_cast<double>(digits) / total;
    EXPECT_NEAR(share, 11.0 / 36.0, 0.01);
}

TEST(DomainNameExt, TextsInOrderAndUnknownText)
{
    const char *names[]
        = {"com", "net", "org", "edu", "info", "biz", "name", "tw", "eu", "it", "cn", "mobi", "cc", "asia", "pro", "hk",
            "me", "uk", "au", "aero", "ws", "nu", "ca", "nz", "us", "fr", "tv", "ch", "be", "se", "ie", "ae", "ru"};
    // The loop below indexes names by the enum's value, so the array must have the same length and
    // order as the enum. A mismatch in length stops the test before it reads past the end.
    ASSERT_EQ(std::size(names), static_cast<size_t>(DomainNameExtCount));
    for (int i = 0; i < DomainNameExtCount; ++i) {
        const auto ext = static_cast<TDomainNameExt>(i);
        EXPECT_EQ(ExtToText(ext), names[i]);
        EXPECT_EQ(ExtFromText(names[i]), ext);
    }
    // 255 lies outside the 33 valid values, so it can stand for "no such ending". An ending of two
    // parts is unknown too, even though "uk" alone is in the table.
    for (const char *unknown : {"in", "", "co.uk", "xyz"})
        EXPECT_EQ(static_cast<int>(ExtFromText(unknown)), 255) << unknown;
}

TEST(RandomName, SharedGeneratorServesSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> drawn{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&drawn] {
            for (int i = 0; i < 2000; ++i) {
                // A draw counts when the name has its full length and the number lies below the
                // limit, so one bad result leaves the sum short of 4 * 2000.
                if (RandomName(6, 0, 2).size() == 6 && SharedRandom::Below(3) < 3)
                    ++drawn;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(drawn, 8000);
}

TEST(NameTools, OnlyLabelsARegistryCanHoldAreQueryable)
{
    // The labels are std::string because one of them holds a zero byte: built with its length of 3
    // it stays whole, where a plain C string would end after "a" and pass as valid.
    const std::pair<std::string, bool> cases[] = {
        {"abc", true},
        {"A-1", true},
        {"a--b", true},
        {std::string(63, 'x'), true},
        {"", false},
        {std::string(64, 'x'), false},
        {"-abc", false},
        {"abc-", false},
        {" freeabc ", false},
        {"a b", false},
        {"a&b", false},
        {"a.b", false},
        {"\xd6\xd0\xce\xc4", false},
        {std::string("a\0b", 3), false},
        {"a_b", false},
        {"\x7f", false},
    };
    for (const auto &[label, queryable] : cases)
        EXPECT_EQ(IsQueryableLabel(label), queryable) << label;
}

TEST(IdnName, LabelsBecomeTheirQueryFormOrAReasonToSkip)
{
    const std::string longChinese = [] {
        std::string text;
        for (int i = 0; i < 12; ++i)
            text += "中文网站"; // 48 characters, 65 after conversion
        return text;
    }();
    // In each row one of queryForm and skipReason is filled and the other is empty. UTF-8 is tried
    // before GBK: the bytes D6 D0 cannot be UTF-8, as D0 does not continue a sequence, so that
    // label is read as GBK.
    const struct {
        std::string label, queryForm, skipReason;
    } cases[] = {
        {"example", "example", ""},
        {"中文", "xn--fiq228c", ""},
        {"\xd6\xd0\xce\xc4", "xn--fiq228c", ""}, // 中文 in GBK
        {"caf\xc3\xa9", "xn--caf-dma", ""},      // UTF-8 café, though "caf茅" in GBK
        {"münchen", "xn--mnchen-3ya", ""},
        {"пример", "xn--e1afmkfd", ""},
        {"παράδειγμα", "xn--hxajbheg2az3al", ""},
        {"Straße", "xn--strae-oqa", ""},                // non-transitional: ß stays
        {"\xe4\xb8\xad\xff", "", "不是有效的文字编码"}, // neither UTF-8 nor GBK
        {"Abc中文", "xn--abc-x68do18h", ""},            // case is mapped
        {"ＡＢＣ", "abc", ""},                          // so are full-width letters
        {"xn--fiq228c", "xn--fiq228c", ""},
        {"笑☺", "", "IDNA 2008 不允许的名称"},
        {"a\xd7\x90", "", "IDNA 2008 不允许的名称"}, // Latin beside Hebrew: mixed directions
        {"\xcc\x81"
         "abc",
            "", "IDNA 2008 不允许的名称"}, // a combining mark first
        {"a\xe2\x80\x8d"
         "b",
            "", "IDNA 2008 不允许的名称"}, // a zero-width joiner out of context
        {"中文.网", "", "不能用作域名的名称"},
        {"中文。网", "", "不能用作域名的名称"},
        {longChinese, "", "转换后超过 63 个字符"},
        {"bad name", "", "不能用作域名的名称"},
        {"", "", "不能用作域名的名称"},
        {"\xff\xfe", "", "不是有效的文字编码"},
    };
    for (const auto &c : cases) {
        const TIdnLabel idn = IdnQueryLabel(c.label);
        EXPECT_EQ(idn.queryForm, c.queryForm) << c.label;
        EXPECT_EQ(idn.skipReason, c.skipReason) << c.label;
    }
}

TEST(IdnName, ListsShowAnIdnInItsScriptBesideTheAskedForm)
{
    // The ending stays as it is, and the converted name is kept in brackets. A name that needs no
    // conversion, or cannot be converted, is shown once and unchanged.
    EXPECT_EQ(IdnDisplayName("xn--fiq228c.com"), "中文.com (xn--fiq228c.com)");
    EXPECT_EQ(IdnDisplayName("example.com"), "example.com");
    EXPECT_EQ(IdnDisplayName("xn--zzzzzzzzz-.com"), "xn--zzzzzzzzz-.com"); // not a valid IDN
}

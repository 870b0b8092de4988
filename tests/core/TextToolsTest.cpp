#include "util/TextTools.h"

#include <gtest/gtest.h>

TEST(TextTools, TrimCutsBlanksAndControlCharactersAtBothEnds)
{
    EXPECT_EQ(TrimBlanks(std::string_view(" \t\r\n a b \x01\x1f ")), "a b");
    EXPECT_EQ(TrimBlanks(std::string_view("\x7f")), "\x7f"); // DEL is above 32
    EXPECT_EQ(TrimBlanks(std::string_view(" \x01 ")), "");
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t 中 国 \n")), QStringLiteral("中 国"));
    EXPECT_TRUE(IsBlank(std::string_view("\r\n  ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" x ")));
}

TEST(TextTools, AsciiLowerTouchesOnlyAToZ)
{
    // GBK bytes of 中 (D6 D0) and the letters beside A and Z stay as they are.
    EXPECT_EQ(AsciiLower("AZaz@[`{\xD6\xD0MyName"), "azaz@[`{\xD6\xD0myname");
}

TEST(TextTools, SplitTextLinesHandlesEveryLineEnd)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\n\rb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines("a\r\n"), (Lines{"a"}));
    EXPECT_EQ(SplitTextLines("\r\n\r\n"), (Lines{"", ""}));
    EXPECT_EQ(SplitTextLines(""), Lines{});
}

TEST(TextTools, GbkRoundTripAndBadBytes)
{
    const std::string gbk = "ABC\xB9\xAB\xCB\xBE"; // ABC公司
    EXPECT_EQ(GbkToQString(gbk), QStringLiteral("ABC公司"));
    EXPECT_EQ(QStringToGbk(QStringLiteral("ABC公司")), gbk);
    // A lone lead byte at the end does not decode and is shown, not dropped.
    EXPECT_EQ(GbkToQString("a\xB9"), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(GbkToQString(""), QString());
}

TEST(TextTools, Utf8IsCheckedToTheByte)
{
    const std::pair<std::string, bool> cases[] = {
        {"plain", true}, {"\xE4\xB8\xAD\xE6\x96\x87", true}, // 中文
        {"\xF0\x9F\x98\x80", true},                          // U+1F600
        {"\xC0\xAF", false},                                 // overlong "/"
        {"\xE0\x80\xAF", false},                             // overlong "/" in three bytes
        {"\xED\xA0\x80", false},                             // a surrogate
        {"\xF4\x90\x80\x80", false},                         // past U+10FFFF
        {"\xE4\xB8", false},                                 // cut off
        {"\xB9\xAB\xCB\xBE", false},                         // GBK 公司
    };
    for (const auto &[bytes, valid] : cases)
        EXPECT_EQ(IsUtf8(bytes), valid) << bytes;
}

TEST(TextTools, TextAsUtf8ReadsUtf8OrGbk)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"No match for", "No match for"},
        {"\xE6\x9C\xAA\xE6\xB3\xA8\xE5\x86\x8C", "\xE6\x9C\xAA\xE6\xB3\xA8\xE5\x86\x8C"}, // 未注册 in UTF-8
        {"\xCE\xB4\xD7\xA2\xB2\xE1", "\xE6\x9C\xAA\xE6\xB3\xA8\xE5\x86\x8C"},             // 未注册 in GBK
        // Valid UTF-8 is UTF-8, though it would decode as GBK too.
        {"caf\xC3\xA9", "caf\xC3\xA9"},                           // café, not "caf茅"
        {"m\xC3\xBCnchen", "m\xC3\xBCnchen"},                     // münchen, not "m眉nchen"
        {"\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\xBF\xD1\x80\xD0\xB8"}, // при, not "锌褉懈"
        {"a\xFF", std::nullopt},                                  // neither
    };
    for (const auto &[bytes, utf8] : cases)
        EXPECT_EQ(TextAsUtf8(bytes), utf8) << bytes;
}

TEST(TextTools, EscapeControlsLeavesNoControlCharacterRaw)
{
    const struct {
        std::string text;
        bool utf8;
        std::string shown;
    } cases[] = {
        {"d.cn free", true, "d.cn free"},
        {"a.cn\nd.cn free", true, "a.cn\\x0Ad.cn free"},                 // no line of its own
        {"\x1B]0;title\x07\x1B[2J", true, "\\x1B]0;title\\x07\\x1B[2J"}, // no terminal escape
        {"\r\t\x7F", true, "\\x0D\\x09\\x7F"},
        {"\xC2\x9B"
         "31m",
            true,
            "\\x9B"
            "31m"},                                             // C1 CSI in UTF-8
        {"\xC2\xA0\xE4\xB8\xAD", true, "\xC2\xA0\xE4\xB8\xAD"}, // no-break space, 中
        {"\xC2\x9B", false, "\xC2\x9B"},                        // a GBK character
        {"\xD6\xD0\n", false, "\xD6\xD0\\x0A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeControls(c.text, c.utf8), c.shown) << c.text;
}

#include "checkers/TextTools.h"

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

/*
 * Checks the conversion of GBK text to pinyin, from the raw tables up to whole texts. Single
 * characters are looked up by their two-byte code, known words override those readings, and a
 * style sets the separator and whether only initials are kept. Expected values cover symbols,
 * broken byte pairs and words cut off at the end of the text. A last test feeds random bytes and
 * checks only the spacing of the result.
 */
#include "pinyin/HzSpell.h"
#include "pinyin/HzSpellTables.h"
#include "util/TextTools.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The cases are written as UTF-16 literals for legibility, while the converter works on GBK bytes.
std::string Gbk(const char16_t *text)
{
    return QStringToGbk(QString::fromUtf16(text));
}

// Lead byte first, as in the text: 0xB0A1 becomes the bytes B0 A1.
std::string Code(int code)
{
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

} // namespace

TEST(HzSpell, SyllableTableIsNumberedAlphabetically)
{
    EXPECT_STREQ(SyllableTable[1], "a");
    EXPECT_STREQ(SyllableTable[143], "guo");
    EXPECT_STREQ(SyllableTable[344], "qianwa");
    EXPECT_STREQ(SyllableTable[526], "zuo");
    // Strictly less, so the order also rules out duplicates. Numbering starts at 1 and i + 1
    // reaches SyllableCount, which is therefore a valid index; 0 is left to mean that a character
    // has no syllable.
    for (int i = 1; i < SyllableCount; ++i)
        EXPECT_LT(std::string(SyllableTable[i]), std::string(SyllableTable[i + 1])) << i;
}

TEST(HzSpell, TellingEntries)
{
    // These are the readings of characters on their own. 0xB3A4 gives "zhang" here, though the
    // same character reads "chang" inside a known word further down.
    const std::pair<int, const char *> entries[] = {
        {0xB0A1, "a"},
        {0xB9FA, "guo"},
        {0xD6D0, "zhong"},
        {0xD7F9, "zuo"},
        {0xB3A4, "zhang"},
        {0xD0D0, "hang"},
        {0xC0D6, "le"},
        {0xB5F7, "tiao"},
        {0xCFC3, "sha"},
        {0xD7D0, "zai"},
        {0xC5AE, "nv"},
        {0xC2D4, "lue"},
        {0x8140, "yu"},
        {0x8166, "kal"},
        {0xAD99, "qianwa"},
        {0xFE40, ""},
    };
    for (const auto &[code, syllable] : entries)
        EXPECT_EQ(THzSpell::CharSpell(Code(code)), syllable) << std::hex << code;
    int spelled = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            spelled += SpellIndex[lead - 0x81][trail - 0x40] != 0;
    }
    EXPECT_GE(spelled, 20000);
}

TEST(HzSpell, UmlautReadingsKeepTheirV)
{
    // The v keeps "lv" apart from "lu" and "nv" from "nu". The spelling is not uniform: one entry
    // expects "lue" and another "nve", so a general replacement of u or v would break the table.
    const std::pair<const char16_t *, const char *> cases[] = {
        {u"驴", "lv"},
        {u"吕", "lv"},
        {u"旅", "lv"},
        {u"绿", "lv"},
        {u"律", "lv"},
        {u"虑", "lv"},
        {u"铝", "lv"},
        {u"女", "nv"},
        {u"钕", "nv"},
        {u"略", "lue"},
        {u"疟", "nve"},
        {u"路", "lu"},
        {u"努", "nu"},
        {u"乱", "luan"},
    };
    for (const auto &[character, syllable] : cases)
        EXPECT_EQ(THzSpell::CharSpell(Gbk(character)), syllable) << syllable;
}

TEST(HzSpell, TextsAndSymbols)
{
    struct Case {
        std::string text;
        const char *spell;
        const char *head;
    };
    // The head takes the first character of each spelled part, so a symbol spelled "10" gives "1"
    // and "th" gives "t". A bad pair is dropped whole: in the row with 81 30 the second byte is
    // the digit 0, which would show up if only the first were skipped. The literal is split there
    // because "b" would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {Gbk(u"中国"), "zhong guo", "zg"}, {"abc", "a b c", "abc"}, {Gbk(u"ABC公司"), "A B C gong si", "ABCgs"},
        {Gbk(u"中 国"), "zhong guo", "zg"}, {Gbk(u"①"), "1", "1"}, {Gbk(u"⑽"), "10", "1"}, {Gbk(u"Ⅻ"), "12", "1"},
        {Gbk(u"Ａ"), "A", "A"}, {Gbk(u"！"), "", ""}, {Gbk(u"Ω"), "o", "o"}, {Gbk(u"θ"), "th", "t"},
        {Gbk(u"中") + "\xB9", "zhong", "z"}, // a trailing lone lead byte is dropped
        {"", "", ""}, {" /;=\\_`{|}~'", "", ""},
        {"a\x81\x30"
         "b",
            "a b", "ab"}, // a pair with a trail byte below 0x40
        {"\xFF\xA1"
         "x",
            "x", "x"}, // lead byte FF lies outside the table
    };
    for (const Case &c : cases) {
        EXPECT_EQ(THzSpell::TextSpell(c.text), c.spell) << c.text;
        EXPECT_EQ(THzSpell::TextHead(c.text), c.head) << c.text;
    }
}

TEST(HzSpell, KnownWordsTakeTheirOwnReading)
{
    // Words are matched from left to right, the longest first, and only over adjacent characters.
    // What matches no word falls back to the reading of each character.
    const std::pair<std::string, const char *> cases[] = {
        {Gbk(u"长城"), "chang cheng"},
        {Gbk(u"重庆"), "chong qing"},
        {Gbk(u"音乐"), "yin yue"},
        {Gbk(u"银行"), "yin hang"},
        {Gbk(u"便宜"), "pian yi"},
        {Gbk(u"便宜行事"), "bian yi xing shi"},      // the longest word wins over 便宜
        {Gbk(u"成长城市"), "cheng zhang cheng shi"}, // 成长 comes first and keeps 长城 from matching
        {Gbk(u"长"), "zhang"},                       // alone, the character's own reading
        {Gbk(u"长a城"), "zhang a cheng"},            // no word across other characters
        {Gbk(u"长") + "\xB3", "zhang"},              // the start of a word cut off by the text's end
        {Gbk(u"ABC长城2008"), "A B C chang cheng 2 0 0 8"},
        {Gbk(u"音乐！重庆") + "\x81\x30" + Gbk(u"银行"), "yin yue chong qing yin hang"},
        {Gbk(u"中国银行") + Code(0xFE40) + Gbk(u"长城"), "zhong guo yin hang chang cheng"},
    };
    for (const auto &[text, spell] : cases)
        EXPECT_EQ(THzSpell::TextSpell(text), spell) << spell;
    EXPECT_EQ(THzSpell::TextHead(Gbk(u"长城音乐")), "ccyy");
    // A word is matched within the text given, not the bytes after it.
    const std::string longer = Gbk(u"重庆市");
    // Four bytes are exactly the two characters of the word. The fifth is the lead byte of the
    // third character, which is dropped for want of its trail byte. The rest of the string still
    // lies in memory behind both views.
    EXPECT_EQ(THzSpell::TextSpell(std::string_view(longer).substr(0, 4)), "chong qing");
    EXPECT_EQ(THzSpell::TextSpell(std::string_view(longer).substr(0, 5)), "chong qing");
}

TEST(HzSpell, StyleSetsSeparatorAndInitials)
{
    // The style holds the separator and then the switch for initials. The blank in the text adds
    // no part of its own, so no doubled separator appears between "qing" and "A".
    const std::string text = Gbk(u"重庆 ABC");
    EXPECT_EQ(THzSpell::Spell(text, {"-", false}), "chong-qing-A-B-C");
    EXPECT_EQ(THzSpell::Spell(text, {"", false}), "chongqingABC");
    EXPECT_EQ(THzSpell::Spell(text, {".", true}), "c.q.A.B.C");
    EXPECT_EQ(THzSpell::Spell("", {"-", true}), "");
}

TEST(HzSpell, PropertiesAreCachedUntilTheTextChanges)
{
    THzSpell converter;
    converter.SetHzText(Gbk(u"中国"));
    const std::string &first = converter.HzSpell();
    EXPECT_EQ(first, "zhong guo");
    // Compares addresses, not texts: a second call must hand back the same string object. The
    // reference is not used again once the text changes.
    EXPECT_EQ(&converter.HzSpell(), &first);
    EXPECT_EQ(converter.PyHead(), "zg");
    // Both parts are asked for again after the change, since a stale head or spelling would still
    // read as the old text. The two characters form no known word and keep their own readings.
    converter.SetHzText(Gbk(u"长行"));
    EXPECT_EQ(converter.HzSpell(), "zhang hang");
    EXPECT_EQ(converter.PyHead(), "zh");
}

TEST(HzSpell, AnyBytesSpellWithoutHarm)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. Lengths run
    // from 0 to 63.
    std::mt19937 random(99);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        const std::string spelled = THzSpell::SpellOf(bytes);
        // Separators may stand only between parts. Bytes that spell to nothing must therefore
        // leave no blank at either end and no double blank in the middle.
        EXPECT_FALSE(spelled.starts_with(' '));
        EXPECT_FALSE(spelled.ends_with(' '));
        EXPECT_EQ(spelled.find("  "), std::string::npos);
    }
}

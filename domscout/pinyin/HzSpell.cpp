#include "pinyin/HzSpell.h"

#include "pinyin/HzSpellTables.h"

#include <array>

namespace {

// The syllables with their lengths, so a lookup does not measure them.
const std::array<std::string_view, SyllableCount + 1> kSyllables = [] {
    std::array<std::string_view, SyllableCount + 1> views{};
    for (int i = 0; i <= SyllableCount; ++i)
        views[static_cast<size_t>(i)] = SyllableTable[i];
    return views;
}();

// Lead byte A2: the numbered symbols, by trail byte A1..FE.
std::string_view NumberedSymbol(unsigned char trail)
{
    static const std::array<std::string, 94> table = [] {
        std::array<std::string, 94> t{};
        const auto fill = [&t](unsigned char first, int count) {
            for (int i = 0; i < count; ++i)
                t[static_cast<size_t>(first - 0xA1 + i)] = std::to_string(i + 1);
        };
        fill(0xA1, 10); // small Roman numerals
        fill(0xB1, 20); // numbers with a full stop
        fill(0xC5, 20); // parenthesised numbers
        fill(0xD9, 10); // circled numbers
        fill(0xE5, 10); // parenthesised ideographic numbers
        fill(0xF1, 12); // Roman numerals
        return t;
    }();
    if (trail < 0xA1 || trail > 0xFE)
        return {};
    return table[trail - 0xA1];
}

// Lead byte A3: full-width forms of ( ) 0-9 A-Z [ ] a-z.
std::string_view FullWidth(unsigned char trail)
{
    static const std::array<char, 256> kept = [] {
        std::array<char, 256> k{};
        for (int c = 0; c < 128; ++c) {
            if (c == '(' || c == ')' || c == '[' || c == ']' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')
                || (c >= 'a' && c <= 'z'))
                k[static_cast<size_t>(c)] = static_cast<char>(c);
        }
        return k;
    }();
    const auto ascii = static_cast<unsigned char>(trail - 0x80);
    if (ascii >= 128 || kept[ascii] == 0)
        return {};
    return std::string_view(&kept[ascii], 1);
}

// Lead byte A6: Greek capitals at A1..B8 and small letters at C1..D8.
std::string_view Greek(unsigned char trail)
{
    static constexpr std::string_view kLetters[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m", "n",
        "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o"};
    if (trail >= 0xA1 && trail <= 0xB8)
        return kLetters[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8)
        return kLetters[trail - 0xC1];
    return {};
}

// The single bytes that are copied: ! " # $ % & ( ) * + - . 0-9 : < > ? @
// A-Z [ ] ^ a-z.
std::string_view KeptByte(const char &byte)
{
    static const std::array<bool, 256> kept = [] {
        std::array<bool, 256> k{};
        for (char c : std::string_view("!\"#$%&()*+-.:<>?@[]^"))
            k[static_cast<unsigned char>(c)] = true;
        for (int c = '0'; c <= '9'; ++c)
            k[static_cast<size_t>(c)] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            k[static_cast<size_t>(c)] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            k[static_cast<size_t>(c)] = true;
        return k;
    }();
    return kept[static_cast<unsigned char>(byte)] ? std::string_view(&byte, 1) : std::string_view();
}

// Walks the text character by character: two bytes when the byte is 0x81 or
// above and not the last one, else one.
template <typename Visit> void ForEachCharacter(std::string_view text, Visit visit)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        visit(THzSpell::CharSpell(text.substr(i, length)));
        i += length;
    }
}

} // namespace

std::string_view THzSpell::CharSpell(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const auto b1 = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() >= 2) {
        const auto b2 = static_cast<unsigned char>(bytes[1]);
        if (b1 >= 0x81 && b2 >= 0x40) {
            switch (b1) {
            case 0xA2:
                return NumberedSymbol(b2);
            case 0xA3:
                return FullWidth(b2);
            case 0xA6:
                return Greek(b2);
            default:
                if (b1 == 0xFF || b2 == 0xFF)
                    return {};
                return kSyllables[SpellIndex[b1 - 0x81][b2 - 0x40]];
            }
        }
    }
    return KeptByte(bytes[0]);
}

std::string THzSpell::TextSpell(std::string_view text)
{
    std::string result;
    result.reserve(text.size() * 3);
    ForEachCharacter(text, [&result](std::string_view piece) {
        if (piece.empty())
            return;
        if (!result.empty())
            result.push_back(' ');
        result.append(piece);
    });
    return result;
}

std::string THzSpell::TextHead(std::string_view text)
{
    std::string result;
    ForEachCharacter(text, [&result](std::string_view piece) {
        if (!piece.empty())
            result.push_back(piece.front());
    });
    return result;
}

void THzSpell::SetHzText(std::string text)
{
    hzText_ = std::move(text);
    spell_.clear();
    head_.clear();
    spellReady_ = false;
    headReady_ = false;
}

const std::string &THzSpell::HzSpell()
{
    if (!spellReady_) {
        spell_ = TextSpell(hzText_);
        spellReady_ = true;
    }
    return spell_;
}

const std::string &THzSpell::PyHead()
{
    if (!headReady_) {
        head_ = TextHead(hzText_);
        headReady_ = true;
    }
    return head_;
}

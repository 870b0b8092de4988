#include "pinyin/HzSpell.h"

#include "pinyin/HzSpellTables.h"

#include <array>
#include <cstdint>
#include <vector>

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

// The phrase table, indexed by each word's first two characters: words
// sharing them lie side by side in PhraseData.
class PhraseIndex {
public:
    static const PhraseIndex &Instance()
    {
        static const PhraseIndex index;
        return index;
    }

    // The longest word at the start of `text`: its number of characters, and
    // its syllable numbers; 0 when no word starts there.
    size_t LongestAt(std::string_view text, const uint16_t *&syllables) const
    {
        if (text.size() < 4 || static_cast<unsigned char>(text[0]) < 0x81 || static_cast<unsigned char>(text[2]) < 0x81)
            return 0;
        const uint32_t key = (CodeAt(text, 0) << 16) | CodeAt(text, 2);
        const uint32_t filterBit = FilterBit(key);
        if ((filter_[filterBit >> 6] & (uint64_t{1} << (filterBit & 63))) == 0)
            return 0;
        for (uint32_t slot = SlotOf(key);; slot = (slot + 1) & (kSlots - 1)) {
            const Slot &found = slots_[slot];
            if (found.key == 0)
                return 0;
            if (found.key != key)
                continue;
            size_t longest = 0;
            for (uint32_t phrase = found.firstPhrase; phrase < found.firstPhrase + found.phraseCount; ++phrase) {
                const uint16_t *entry = PhraseData + offsets_[phrase];
                const size_t length = entry[0];
                if (length <= longest || length * 2 > text.size())
                    continue;
                size_t matched = 2;
                while (matched < length && CodeAt(text, matched * 2) == entry[1 + matched])
                    ++matched;
                if (matched == length) {
                    longest = length;
                    syllables = entry + 1 + length;
                }
            }
            return longest;
        }
    }

private:
    struct Slot {
        uint32_t key = 0; // first code << 16 | second code; 0: empty
        uint16_t firstPhrase = 0;
        uint16_t phraseCount = 0;
    };
    // The generator keeps fewer words than slots (and than 65,536, the reach
    // of firstPhrase), so a probe ends soon on an empty slot.
    static constexpr uint32_t kSlots = 1u << 16;
    static constexpr uint32_t kFilterBits = 1u << 18;

    PhraseIndex() : slots_(kSlots), filter_(kFilterBits / 64)
    {
        offsets_.reserve(PhraseCount);
        size_t offset = 0;
        for (uint32_t i = 0; i < PhraseCount; ++i) {
            offsets_.push_back(static_cast<uint32_t>(offset));
            offset += 1 + 2 * size_t{PhraseData[offset]};
        }
        for (uint32_t i = 0; i < PhraseCount; ++i) {
            const uint16_t *entry = PhraseData + offsets_[i];
            const uint32_t key = (uint32_t{entry[1]} << 16) | entry[2];
            uint32_t slot = SlotOf(key);
            while (slots_[slot].key != 0 && slots_[slot].key != key)
                slot = (slot + 1) & (kSlots - 1);
            if (slots_[slot].key == 0)
                slots_[slot] = Slot{key, static_cast<uint16_t>(i), 0};
            ++slots_[slot].phraseCount;
            const uint32_t filterBit = FilterBit(key);
            filter_[filterBit >> 6] |= uint64_t{1} << (filterBit & 63);
        }
    }

    static uint32_t CodeAt(std::string_view text, size_t at)
    {
        return (uint32_t{static_cast<unsigned char>(text[at])} << 8) | static_cast<unsigned char>(text[at + 1]);
    }
    static uint32_t SlotOf(uint32_t key) { return (key * 0x9E3779B1u) >> 16; }
    static uint32_t FilterBit(uint32_t key) { return (key * 0x85EBCA6Bu) >> 14; }

    std::vector<uint32_t> offsets_;
    std::vector<Slot> slots_;
    std::vector<uint64_t> filter_; // one bit per hash of a word's first two characters
};

// Walks the text piece by piece: the longest known word where one starts,
// one syllable after the other, else one character: two bytes when the byte
// is 0x81 or above and not the last one, else one.
template <typename Visit> void ForEachPiece(std::string_view text, Visit visit)
{
    const PhraseIndex &phrases = PhraseIndex::Instance();
    size_t i = 0;
    while (i < text.size()) {
        const uint16_t *syllables = nullptr;
        if (const size_t words = phrases.LongestAt(text.substr(i), syllables); words > 0) {
            for (size_t k = 0; k < words; ++k)
                visit(kSyllables[syllables[k]]);
            i += 2 * words;
            continue;
        }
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

std::string THzSpell::Spell(std::string_view text, const SpellStyle &style)
{
    std::string result;
    result.reserve(style.initialsOnly ? text.size() : text.size() * 3);
    bool first = true;
    ForEachPiece(text, [&](std::string_view piece) {
        if (piece.empty())
            return;
        if (!first)
            result.append(style.separator);
        first = false;
        if (style.initialsOnly)
            result.push_back(piece.front());
        else
            result.append(piece);
    });
    return result;
}

std::string THzSpell::TextSpell(std::string_view text)
{
    return Spell(text, SpellStyle{});
}

std::string THzSpell::TextHead(std::string_view text)
{
    return Spell(text, SpellStyle{"", true});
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

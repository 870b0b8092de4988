#include "pinyin/HzSpell.h"

#include "pinyin/HzSpellTables.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Each syllable padded to 8 bytes, so that it is copied in one move.
constexpr size_t kPadded = 8;
struct PaddedSyllables {
    char letters[SyllableCount + 1][kPadded]{};
    std::string_view views[SyllableCount + 1];
};
const PaddedSyllables kSyllables = [] {
    PaddedSyllables table;
    for (int i = 0; i <= SyllableCount; ++i) {
        const std::string_view syllable = SyllableTable[i];
        std::memcpy(table.letters[i], syllable.data(), syllable.size());
        table.views[i] = std::string_view(table.letters[i], syllable.size());
    }
    return table;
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

// One character's spelling; `padded` when it is a syllable, of which
// kPadded bytes can be read.
struct Piece {
    std::string_view text;
    bool padded = false;
};

// The symbol rows, and the bytes that are not a character of two bytes.
Piece OtherPiece(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const auto b1 = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() >= 2) {
        const auto b2 = static_cast<unsigned char>(bytes[1]);
        if (b1 >= 0x81 && b2 >= 0x40) {
            switch (b1) {
            case 0xA2:
                return {NumberedSymbol(b2)};
            case 0xA3:
                return {FullWidth(b2)};
            case 0xA6:
                return {Greek(b2)};
            default:
                return {};
            }
        }
    }
    return {KeptByte(bytes[0])};
}

inline Piece CharPiece(std::string_view bytes)
{
    if (bytes.size() >= 2) {
        const auto b1 = static_cast<unsigned char>(bytes[0]);
        const auto b2 = static_cast<unsigned char>(bytes[1]);
        if (b1 >= 0x81 && b1 != 0xFF && b2 >= 0x40 && b2 != 0xFF && b1 != 0xA2 && b1 != 0xA3 && b1 != 0xA6)
            return {kSyllables.views[SpellIndex[b1 - 0x81][b2 - 0x40]], true};
    }
    return OtherPiece(bytes);
}

// The phrase table, indexed by each word's first two characters: words
// sharing them lie side by side in PhraseData. A lone two-character word
// keeps its syllables in its slot, which spares reading PhraseData.
class PhraseIndex {
public:
    static const PhraseIndex &Instance()
    {
        static const PhraseIndex index;
        return index;
    }

    // Hands the syllable numbers of the longest word at the start of `text`
    // to `visit`, and returns its number of characters: 0 when no word
    // starts there.
    template <typename Visit> size_t VisitLongestAt(std::string_view text, Visit visit) const
    {
        if (text.size() < 4 || static_cast<unsigned char>(text[0]) < 0x81 || static_cast<unsigned char>(text[2]) < 0x81)
            return 0;
        const uint32_t key = (CodeAt(text, 0) << 16) | CodeAt(text, 2);
        const uint32_t filterBit = FilterBit(key);
        if ((filter_[filterBit >> 6] & (uint64_t{1} << (filterBit & 63))) == 0)
            return 0;
        uint32_t slot = SlotOf(key);
        while (slots_[slot].key != key) {
            if (slots_[slot].key == 0)
                return 0;
            slot = (slot + 1) & (kSlots - 1);
        }
        const uint32_t value = slots_[slot].value;
        if (value & kLonePair) {
            visit(static_cast<uint16_t>(value & 0x3FF));
            visit(static_cast<uint16_t>((value >> 10) & 0x3FF));
            return 2;
        }
        size_t longest = 0;
        const uint16_t *syllables = nullptr;
        for (const uint16_t *entry = PhraseData + value; entry < end_ && KeyOf(entry) == key;
             entry += 1 + 2 * entry[0]) {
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
        for (size_t k = 0; k < longest; ++k)
            visit(syllables[k]);
        return longest;
    }

private:
    struct Slot {
        uint32_t key = 0;   // first code << 16 | second code; 0: empty
        uint32_t value = 0; // the group's offset in PhraseData, or kLonePair with two syllable numbers
    };
    static constexpr uint32_t kLonePair = 1u << 31;
    static_assert(SyllableCount < (1 << 10), "a lone pair holds two syllable numbers of 10 bits");
    // The generator keeps fewer words than the slots, so a probe ends soon
    // on an empty slot.
    static constexpr int kSlotBits = 16;
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    static constexpr int kFilterBitsLog = 19;
    static constexpr uint32_t kFilterBits = 1u << kFilterBitsLog;

    PhraseIndex() : slots_(kSlots), filter_(kFilterBits / 64)
    {
        const uint16_t *entry = PhraseData;
        for (uint32_t i = 0; i < PhraseCount;) {
            const uint16_t *group = entry;
            const uint32_t key = KeyOf(group);
            size_t words = 0;
            for (; i < PhraseCount && KeyOf(entry) == key; ++i, entry += 1 + 2 * entry[0])
                ++words;
            uint32_t slot = SlotOf(key);
            while (slots_[slot].key != 0)
                slot = (slot + 1) & (kSlots - 1);
            const bool lonePair = words == 1 && group[0] == 2;
            slots_[slot] = Slot{key,
                lonePair ? kLonePair | group[3] | (uint32_t{group[4]} << 10)
                         : static_cast<uint32_t>(group - PhraseData)};
            const uint32_t filterBit = FilterBit(key);
            filter_[filterBit >> 6] |= uint64_t{1} << (filterBit & 63);
        }
        end_ = entry;
    }

    static uint32_t KeyOf(const uint16_t *entry) { return (uint32_t{entry[1]} << 16) | entry[2]; }
    static uint32_t CodeAt(std::string_view text, size_t at)
    {
        return (uint32_t{static_cast<unsigned char>(text[at])} << 8) | static_cast<unsigned char>(text[at + 1]);
    }
    static uint32_t SlotOf(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kSlotBits); }
    static uint32_t FilterBit(uint32_t key) { return (key * 0x85EBCA6Bu) >> (32 - kFilterBitsLog); }

    const uint16_t *end_ = PhraseData;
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
        const size_t words = phrases.VisitLongestAt(text.substr(i), [&visit](uint16_t syllable) {
            visit(Piece{kSyllables.views[syllable], true});
        });
        if (words > 0) {
            i += 2 * words;
            continue;
        }
        const size_t length = (static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        visit(CharPiece(text.substr(i, length)));
        i += length;
    }
}

// Gathers the output in a small buffer that goes to the result in blocks:
// most pieces are a few letters, too short for an append each.
class PieceWriter {
public:
    explicit PieceWriter(std::string &out) : out_(out) { }

    void Put(Piece piece)
    {
        if (piece.text.size() > kPadded) {
            Flush();
            out_.append(piece.text);
            return;
        }
        if (used_ + kPadded > sizeof buffer_)
            Flush();
        std::memcpy(buffer_ + used_, piece.text.data(), piece.padded ? kPadded : piece.text.size());
        used_ += piece.text.size();
    }
    void Flush()
    {
        out_.append(buffer_, used_);
        used_ = 0;
    }

private:
    std::string &out_;
    char buffer_[4096];
    size_t used_ = 0;
};

} // namespace

std::string_view THzSpell::CharSpell(std::string_view bytes)
{
    return CharPiece(bytes).text;
}

std::string THzSpell::Spell(std::string_view text, const SpellStyle &style)
{
    std::string result;
    result.reserve(style.initialsOnly ? text.size() : text.size() * 3);
    PieceWriter writer(result);
    // A separator of up to kPadded bytes is copied as a padded piece.
    char padded[kPadded]{};
    const bool shortSeparator = style.separator.size() <= kPadded;
    if (shortSeparator)
        std::memcpy(padded, style.separator.data(), style.separator.size());
    const Piece separator{
        shortSeparator ? std::string_view(padded, style.separator.size()) : style.separator, shortSeparator};
    bool first = true;
    ForEachPiece(text, [&](Piece piece) {
        if (piece.text.empty())
            return;
        if (!first)
            writer.Put(separator);
        first = false;
        if (style.initialsOnly)
            piece = {piece.text.substr(0, 1), false};
        writer.Put(piece);
    });
    writer.Flush();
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

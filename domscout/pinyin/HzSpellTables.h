#pragma once

#include <cstdint>

inline constexpr int SyllableCount = 526;

// SyllableTable[1..526]: pinyin without tones (ü as v), alphabetical;
// entry 0 is the empty text.
extern const char *const SyllableTable[SyllableCount + 1];

// The syllable number of each GBK character: row lead byte - 0x81, column
// trail byte - 0x40; 0 when the character has none.
extern const uint16_t SpellIndex[126][191];

// Words whose reading the characters alone would not give, and the words that
// keep those from matching where they should not. Word after word, sorted by
// their codes: the number of characters N, their N GBK codes (lead byte << 8
// | trail byte), then their N syllable numbers.
extern const uint32_t PhraseCount;
extern const uint16_t PhraseData[];

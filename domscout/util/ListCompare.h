#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// What a list text reads as besides its bytes.
struct TListTextKind {
    bool isNumber = false;
    int64_t number = 0;
    bool isDate = false;
    int64_t day = 0; // Julian day of the date
};

// A list text prepared for comparing: what it reads as, worked out once.
struct TListSortKey : TListTextKind {
    std::string folded; // GBK bytes of the text, ASCII letters lowered
};

// Whether GBK bytes read as a decimal integer or a date of the user's short
// date format.
TListTextKind ReadListText(std::string_view bytes);

TListSortKey MakeListSortKey(const QString &text);
// The same for a text given as GBK bytes.
TListSortKey MakeListSortKey(std::string bytes);

// The order of two list texts: -1, 0 or 1. Two decimal integers compare as
// numbers, two dates of the user's short date format by whole days, anything
// else byte by byte with the ASCII letters folded; an empty text goes last.
int CompareListSortKeys(const TListSortKey &first, const TListSortKey &second);

// Byte-wise order of two texts with the ASCII letters folded (bytes
// unsigned): -1, 0 or 1.
int CompareFoldedBytes(std::string_view first, std::string_view second);
// The first eight bytes of a text, ASCII letters folded, zero-padded, as one
// number: a smaller number means an earlier text in CompareFoldedBytes, and
// equal numbers leave the order to the whole texts.
uint64_t FoldedPrefix(std::string_view text);

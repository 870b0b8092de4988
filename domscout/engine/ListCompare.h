#pragma once

#include <QString>

#include <cstdint>
#include <string>

// A list text prepared for comparing: what it reads as, worked out once.
struct TListSortKey {
    std::string folded; // GBK bytes of the text, ASCII letters lowered
    bool isNumber = false;
    int64_t number = 0;
    bool isDate = false;
    int64_t day = 0; // Julian day of the date
};

TListSortKey MakeListSortKey(const QString &text);
// The same for a text given as GBK bytes.
TListSortKey MakeListSortKey(std::string bytes);

// The order of two list texts: -1, 0 or 1. Two decimal integers compare as
// numbers, two dates of the user's short date format by whole days, anything
// else byte by byte with the ASCII letters folded; an empty text goes last.
int CompareListSortKeys(const TListSortKey &first, const TListSortKey &second);

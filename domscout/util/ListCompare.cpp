/*
 * Orders list texts as numbers, dates or case-folded GBK bytes. MakeListSortKey does the costly
 * parsing up front, so that CompareListSortKeys only compares ready values; CompareFoldedBytes and
 * FoldedPrefix work on raw bytes without a key.
 */
#include "util/ListCompare.h"

#include "util/TextTools.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace {

unsigned char FoldedByte(char c)
{
    // Unsigned, so bytes from 0x80 up sort after ASCII, as they do in std::string.
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Only texts with a digit and no letter can be short dates; the test keeps
// the slow locale parse away from names. Non-ASCII text goes to the parse.
bool MayBeDate(std::string_view bytes)
{
    bool digit = false;
    for (const char c : bytes) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return false;
    }
    return digit;
}

} // namespace

TListSortKey MakeListSortKey(const QString &text)
{
    return MakeListSortKey(QStringToGbk(text));
}

TListTextKind ReadListText(std::string_view bytes)
{
    TListTextKind kind;
    if (const auto number = ParseDecimalInt(bytes)) {
        kind.isNumber = true;
        kind.number = *number;
    }
    if (MayBeDate(bytes)) {
        const QDate date = QLocale().toDate(GbkToQString(bytes), QLocale::ShortFormat);
        if (date.isValid()) {
            kind.isDate = true;
            kind.day = date.toJulianDay();
        }
    }
    return kind;
}

TListSortKey MakeListSortKey(std::string bytes)
{
    TListSortKey key;
    // The kind is read before folding and moving, while bytes still holds the text as given.
    static_cast<TListTextKind &>(key) = ReadListText(bytes);
    AsciiLowerInPlace(bytes);
    key.folded = std::move(bytes);
    return key;
}

int CompareListSortKeys(const TListSortKey &first, const TListSortKey &second)
{
    int result = 0;
    // Number or date order applies only when both sides have it: "9" sorts before "10" as numbers,
    // but against "abc" by its bytes.
    if (first.isNumber && second.isNumber) {
        result = (first.number > second.number) - (first.number < second.number);
    } else if (first.isDate && second.isDate) {
        result = (first.day > second.day) - (first.day < second.day);
    } else {
        // std::string compares its bytes as unsigned values.
        const int order = first.folded.compare(second.folded);
        result = (order > 0) - (order < 0);
    }
    // Empty texts go last: plain byte order would put them first, so a result against one is
    // turned round.
    if (result > 0 && second.folded.empty())
        return -1;
    if (result < 0 && first.folded.empty())
        return 1;
    return result;
}

int CompareFoldedBytes(std::string_view first, std::string_view second)
{
    const size_t common = std::min(first.size(), second.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char a = FoldedByte(first[i]);
        const unsigned char b = FoldedByte(second[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return (first.size() > second.size()) - (first.size() < second.size());
}

uint64_t FoldedPrefix(std::string_view text)
{
    // The first byte lands in the top bits and missing ones are 0: "Ab" gives 0x6162000000000000.
    // Unequal prefixes order two texts as CompareFoldedBytes does; equal ones leave the order
    // open.
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < text.size() ? FoldedByte(text[i]) : 0u);
    return prefix;
}

#include "engine/ListCompare.h"

#include "checkers/TextTools.h"
#include "engine/ResultListModel.h"
#include "settings/IniFile.h"

#include <QDate>
#include <QLocale>

namespace {

// Only texts of digits, blanks and punctuation can be short dates; the test
// keeps the slow locale parse away from names.
bool MayBeDate(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c.isLetter())
            return false;
    }
    return digit;
}

unsigned char Fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

TListSortKey MakeListSortKey(const QString &text)
{
    TListSortKey key;
    key.bytes = QStringToGbk(text);
    if (const auto number = ParseDecimalInt(key.bytes)) {
        key.isNumber = true;
        key.number = *number;
    }
    if (MayBeDate(text)) {
        const QDate date = QLocale().toDate(text, QLocale::ShortFormat);
        if (date.isValid()) {
            key.isDate = true;
            key.day = date.toJulianDay();
        }
    }
    return key;
}

int CompareListSortKeys(const TListSortKey &first, const TListSortKey &second)
{
    int result = 0;
    if (first.isNumber && second.isNumber) {
        result = (first.number > second.number) - (first.number < second.number);
    } else if (first.isDate && second.isDate) {
        result = (first.day > second.day) - (first.day < second.day);
    } else {
        const size_t common = std::min(first.bytes.size(), second.bytes.size());
        for (size_t i = 0; i < common && result == 0; ++i) {
            const unsigned char a = Fold(static_cast<unsigned char>(first.bytes[i]));
            const unsigned char b = Fold(static_cast<unsigned char>(second.bytes[i]));
            result = (a > b) - (a < b);
        }
        if (result == 0)
            result = (first.bytes.size() > second.bytes.size()) - (first.bytes.size() < second.bytes.size());
    }
    if (result > 0 && second.bytes.empty())
        return -1;
    if (result < 0 && first.bytes.empty())
        return 1;
    return result;
}

int CompareListItems(const TResultListModel &list, int firstRow, int secondRow, int column)
{
    return CompareListSortKeys(MakeListSortKey(list.ItemText(firstRow, column)),
                               MakeListSortKey(list.ItemText(secondRow, column)));
}

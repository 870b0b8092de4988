#include "engine/ListCompare.h"

#include "checkers/TextTools.h"

#include <QDate>
#include <QLocale>

namespace {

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

TListSortKey MakeListSortKey(std::string bytes)
{
    TListSortKey key;
    if (const auto number = ParseDecimalInt(bytes)) {
        key.isNumber = true;
        key.number = *number;
    }
    if (MayBeDate(bytes)) {
        const QDate date = QLocale().toDate(GbkToQString(bytes), QLocale::ShortFormat);
        if (date.isValid()) {
            key.isDate = true;
            key.day = date.toJulianDay();
        }
    }
    AsciiLowerInPlace(bytes);
    key.folded = std::move(bytes);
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
        // std::string compares its bytes as unsigned values.
        const int order = first.folded.compare(second.folded);
        result = (order > 0) - (order < 0);
    }
    if (result > 0 && second.folded.empty())
        return -1;
    if (result < 0 && first.folded.empty())
        return 1;
    return result;
}

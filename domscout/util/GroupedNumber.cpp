#include "util/GroupedNumber.h"

#include <QLocale>

QString GroupedNumber(int64_t value)
{
    // The default locale is the interface language's (UseUiLanguage).
    return QLocale().toString(static_cast<qlonglong>(value));
}

#include "util/GroupedNumber.h"

#include <QLocale>

QString GroupedNumber(int64_t value)
{
    // The default locale is the interface language's (UseUiLanguage); the
    // C locale a program starts in would leave the groups out.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(value));
}

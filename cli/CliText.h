#pragma once

#include <QCoreApplication>
#include <QString>

#include <concepts>
#include <string>

// The messages of the command line are written in English, marked with
// QT_TRANSLATE_NOOP("Cli", ...) so that lupdate finds them, and shown in the
// interface language through cli/translations/.

namespace cli_text_detail {

inline QString Argument(const std::string &text)
{
    return QString::fromStdString(text);
}
inline QString Argument(const char *text)
{
    return QString::fromUtf8(text);
}
inline QString Argument(const QString &text)
{
    return text;
}
template <std::integral Number> QString Argument(Number number)
{
    return QString::number(number);
}

} // namespace cli_text_detail

// `source` in the interface language with %1, %2 ... filled by `arguments`
// in one pass, so that an argument holding "%1" stays as it is. UTF-8.
template <typename... Arguments> std::string CliText(const char *source, const Arguments &...arguments)
{
    const QString text = QCoreApplication::translate("Cli", source);
    if constexpr (sizeof...(Arguments) == 0)
        return text.toStdString();
    else
        return text.arg(cli_text_detail::Argument(arguments)...).toStdString();
}

#include "DictionaryFile.h"

#include "checkers/TextTools.h"

#include <QFile>

#include <stdexcept>

std::vector<std::string> ParseDictionaryText(std::string_view bytes)
{
    static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Bom))
        bytes.remove_prefix(kUtf8Bom.size());
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return SplitTextLines(bytes);
}

std::vector<std::string> ReadDictionaryFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return ParseDictionaryText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

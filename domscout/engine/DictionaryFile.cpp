#include "DictionaryFile.h"

#include "checkers/TextTools.h"

#include "settings/AtomicFile.h"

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
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        throw std::runtime_error("cannot read " + path.toStdString());
    return ParseDictionaryText(bytes);
}

/*
 * Measures text for alignment by decoding UTF-8 into code points and adding up their columns:
 * "中文.org" is 10 bytes but 2 + 2 + 4 = 8 columns.
 */
#include "TerminalColumns.h"

#include <QList>
#include <QString>

size_t CharacterColumns(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

size_t TerminalColumns(std::string_view text)
{
    size_t columns = 0;
    // UCS-4 keeps a character above U+FFFF whole instead of counting two surrogates.
    for (const char32_t character : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4())
        columns += CharacterColumns(character);
    return columns;
}

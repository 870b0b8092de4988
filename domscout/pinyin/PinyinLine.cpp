/*
 * Brings a line to GBK, the encoding THzSpell::Spell reads, and has it spelled there.
 */
#include "pinyin/PinyinLine.h"

#include "util/TextTools.h"

SpellStyle BatchSpellStyle(bool removeBlanks)
{
    return SpellStyle{removeBlanks ? "" : " ", false};
}

std::string PinyinOfLine(const QString &line, const SpellStyle &style)
{
    return THzSpell::Spell(QStringToGbk(line), style);
}

std::string PinyinOfBytes(std::string_view line, const SpellStyle &style)
{
    // UTF-8 is tested first, since its bytes could also be read as GBK pairs and give wrong
    // syllables.
    if (IsUtf8(line))
        return PinyinOfLine(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())), style);
    return THzSpell::Spell(line, style);
}

#pragma once

#include "pinyin/HzSpell.h"

#include <QString>

#include <string>
#include <string_view>

// The batch converter's style: with its check box "remove the blanks between
// syllables" (checked at first) the syllables run together, else one blank
// stands between them.
SpellStyle BatchSpellStyle(bool removeBlanks = true);

// The pinyin of one line of text, in `style`. Characters GBK lacks are dropped.
std::string PinyinOfLine(const QString &line, const SpellStyle &style);
// The same for a line of bytes from the command line, a file or a pipe: UTF-8
// when it is valid UTF-8, else GBK.
std::string PinyinOfBytes(std::string_view line, const SpellStyle &style);

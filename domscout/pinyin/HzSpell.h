#pragma once

#include <string>
#include <string_view>

// How pinyin is written: what stands between the pieces, and whether each
// piece is cut to its first letter.
struct SpellStyle {
    std::string separator = " ";
    bool initialsOnly = false;
};

// Turns GBK text into pinyin without tones: a known word becomes its
// syllables, any other Chinese character its own syllable, a few symbol rows
// become letters or digits, printable ASCII mostly passes through, everything
// else is dropped. The pieces are joined as SpellStyle says, by one blank
// unless told otherwise.
class THzSpell {
public:
    void SetHzText(std::string text);
    // Computed on the first read after the text changed, then cached.
    const std::string &HzSpell();
    const std::string &PyHead();

    // The spelling of one character of one or two bytes; the view points into
    // the tables or into `bytes`.
    static std::string_view CharSpell(std::string_view bytes);
    static std::string Spell(std::string_view text, const SpellStyle &style);
    // The pieces joined by one blank.
    static std::string TextSpell(std::string_view text);
    // The first letter of each piece, joined without blanks.
    static std::string TextHead(std::string_view text);
    // TextSpell without an instance.
    static std::string SpellOf(std::string_view text) { return TextSpell(text); }

private:
    std::string hzText_;
    std::string spell_;
    std::string head_;
    bool spellReady_ = false;
    bool headReady_ = false;
};

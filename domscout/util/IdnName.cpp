/*
 * Converts names between the ASCII form used in queries and the Unicode form shown to people, by
 * way of libidn2. IdnQueryLabel goes one way for a single label. IdnUnicodeName goes the other way
 * for a full name, and an empty result from it tells the length and display functions to keep what
 * they were given.
 */
#include "util/IdnName.h"

#include "util/NameTools.h"
#include "util/TextTools.h"

#include <idn2.h>

namespace {

constexpr char kNotALabel[] = "不能用作域名的名称";
constexpr char kBadEncoding[] = "不是有效的文字编码";
constexpr char kRefusedByIdna[] = "IDNA 2008 不允许的名称";
constexpr char kTooLong[] = "转换后超过 63 个字符";

} // namespace

TIdnLabel IdnQueryLabel(std::string_view label)
{
    if (IsQueryableLabel(label))
        return {std::string(label), {}};
    // Conversion cannot mend an ASCII label that failed the test above, so only non-ASCII text
    // goes on.
    if (label.empty() || IsAscii(label))
        return {{}, kNotALabel};
    const std::string utf8 = TextAsUtf8(label).value_or(std::string());
    if (utf8.empty())
        return {{}, kBadEncoding};
    char *converted = nullptr;
    const int status = idn2_to_ascii_8z(utf8.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (status != IDN2_OK) {
        idn2_free(converted);
        // libidn2 reports an ASCII form past 63 characters as a full buffer.
        const bool tooLong
            = status == IDN2_TOO_BIG_LABEL || status == IDN2_TOO_BIG_DOMAIN || status == IDN2_PUNYCODE_BIG_OUTPUT;
        return {{}, tooLong ? kTooLong : kRefusedByIdna};
    }
    std::string queryForm(converted);
    idn2_free(converted);
    // A full stop (or an ideographic one, mapped to it) made two labels.
    if (!IsQueryableLabel(queryForm))
        return {{}, kNotALabel};
    return {std::move(queryForm), {}};
}

std::string IdnUnicodeName(std::string_view queryName)
{
    const std::string name(queryName);
    // The prefix is looked for in lower case, so "XN--" counts too, and names without it skip the
    // library.
    if (AsciiLower(name).find("xn--") == std::string::npos)
        return {};
    char *unicode = nullptr;
    if (idn2_to_unicode_8z8z(name.c_str(), &unicode, 0) != IDN2_OK) {
        idn2_free(unicode);
        return {}; // not a valid IDN: shown as the registry was asked
    }
    std::string shown(unicode);
    idn2_free(unicode);
    return shown;
}

int32_t IdnWrittenLabelLength(std::string_view queryName, int32_t asciiLength)
{
    const std::string unicode = IdnUnicodeName(queryName);
    if (unicode.empty())
        return asciiLength;
    int32_t characters = 0;
    // "中文.com" has six bytes before the dot, and only the two that start a character count, giving
    // 2.
    for (const char c : std::string_view(unicode).substr(0, unicode.find('.'))) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a UTF-8 continuation byte
            ++characters;
    }
    return characters;
}

std::string IdnDisplayName(std::string_view queryName)
{
    const std::string unicode = IdnUnicodeName(queryName);
    return unicode.empty() ? std::string(queryName) : unicode + " (" + std::string(queryName) + ")";
}

/*
 * Trims, lowers and splits byte strings, and converts between GB18030 bytes and QString. Both
 * conversions pass through UTF-8 and share Convert, which drives iconv and replaces what it cannot
 * decode instead of failing.
 */
#include "TextTools.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace {

bool IsBlankByte(char c)
{
    // Without the cast, bytes above 0x7F would be negative where char is signed and would be cut
    // as blanks, eating into Chinese text.
    return static_cast<unsigned char>(c) <= 32;
}

// Runs iconv over the whole input. Undecodable input bytes are skipped one at
// a time and `replacement` (already in the target encoding) is written instead.
std::string Convert(const char *to, const char *from, std::string_view input,
                    std::string_view replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);

    std::string out;
    // A first guess only; the loop doubles the buffer whenever iconv reports it full.
    out.resize(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.data());
    size_t inLeft = input.size();
    size_t outUsed = 0;
    while (inLeft > 0) {
        // Worked out afresh on each pass, since a resize may have moved the buffer. iconv advances
        // in and inLeft even when it stops with an error, so the next call resumes where this one
        // ended.
        char *outPtr = out.data() + outUsed;
        size_t outLeft = out.size() - outUsed;
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        outUsed = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        // errno must be read before any other call can change it. A full buffer consumes no bad
        // byte, so the same input is simply tried again with more room.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
            ++in;
            --inLeft;
            if (out.size() - outUsed < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            // Overwrites as many bytes as it writes, so out keeps its size. For GB18030 "A"
            // followed by a lone 0x81, iconv writes "A" and stops; the three bytes of U+FFFD then
            // make four bytes in all.
            out.replace(outUsed, replacement.size(), replacement);
            outUsed += replacement.size();
        }
    }
    iconv_close(cd);
    // Drops the unused tail of the buffer.
    out.resize(outUsed);
    return out;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankByte(text[begin]))
        ++begin;
    while (end > begin && IsBlankByte(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool IsBlank(std::string_view text)
{
    return TrimBlanks(text).empty();
}

bool IsBlank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

void AsciiLowerInPlace(std::string &text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

std::string AsciiLower(std::string_view text)
{
    std::string result(text);
    AsciiLowerInPlace(result);
    return result;
}

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Steps over the LF of a CR LF pair, so that it does not end a second, empty line.
            // "a\r\nb\n\rc" gives "a", "b", "" and "c".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // Text left after the last line end is a line too; when the text ends with a line end, start
    // equals its size and nothing is added.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

QString GbkToQString(std::string_view bytes)
{
    static const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
    // GB18030 extends GBK, so plain GBK bytes decode here as well.
    std::string utf8 = Convert("UTF-8", "GB18030", bytes, kReplacement);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string QStringToGbk(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    return Convert("GB18030", "UTF-8", std::string_view(utf8.constData(), utf8.size()), "?");
}

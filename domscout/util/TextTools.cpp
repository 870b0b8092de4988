/*
 * Trims, splits, parses, escapes and re-encodes text. Conversions between GB18030 and UTF-8 go
 * through iconv descriptors that each thread opens on first use and keeps; pure ASCII skips them,
 * since its bytes are the same in both encodings. One conversion loop serves two modes: a strict
 * one that gives nothing at the first undecodable byte, and a lenient one that writes a
 * replacement and goes on. Several routines return or hand out views into the caller's text, which
 * must outlive them.
 */
#include "TextTools.h"

#include <iconv.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <stdexcept>

namespace {

// The cast matters where char is signed: a GBK or UTF-8 byte of 0x80 or more would otherwise be
// negative and count as blank.
bool IsBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    // iconv_open reports failure as -1, not null. Throwing here means the destructor does not run,
    // so iconv_close is not given an invalid descriptor.
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts the whole input. Undecodable input bytes are skipped one at a
    // time and `replacement` (already in the target encoding) written instead.
    std::string Run(std::string_view input, std::string_view replacement) { return *Convert(input, replacement); }

    // Converts the whole input, or nothing when a byte does not decode.
    std::optional<std::string> RunStrict(std::string_view input) { return Convert(input, std::nullopt); }

private:
    // Without a replacement, the first byte that does not decode gives nothing.
    std::optional<std::string> Convert(std::string_view input, std::optional<std::string_view> replacement)
    {
        // The descriptor is reused between calls, and an earlier input that ended inside a
        // sequence may have left state in it.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::string out;
        out.resize(input.size() * 2 + 16);
        char *in = const_cast<char *>(input.data());
        size_t inLeft = input.size();
        size_t outUsed = 0;
        while (inLeft > 0) {
            // Both values are worked out anew on each pass, because a resize may have moved the
            // buffer.
            char *outPtr = out.data() + outUsed;
            size_t outLeft = out.size() - outUsed;
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            outUsed = out.size() - outLeft;
            if (rc != static_cast<size_t>(-1))
                break;
            // iconv has already moved `in` past what it converted, so after growing the buffer the
            // loop resumes there and repeats no output.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            if (!replacement)
                return std::nullopt;
            // Only one byte is skipped, so a good character right after a bad byte is still found.
            ++in;
            --inLeft;
            if (out.size() - outUsed < replacement->size())
                out.resize(out.size() * 2 + replacement->size());
            // Overwrites spare room at outUsed without changing the length of the buffer; the
            // resize above made sure that the room is there.
            out.replace(outUsed, replacement->size(), *replacement);
            outUsed += replacement->size();
        }
        out.resize(outUsed);
        return out;
    }

    iconv_t cd_;
};

Converter &GbkDecoder()
{
    // An iconv descriptor carries conversion state, so two threads must not share one.
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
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

std::optional<int> ParseDecimalInt(std::string_view text)
{
    // from_chars takes a minus but no plus, so one leading plus is cut here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (text.size() > 1 && text[0] == '-' && text[1] == '+'))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end of the text means a foreign character: "12a" parses as 12 but is
    // refused here.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void ForEachTextLine(std::string_view text, const std::function<void(std::string_view)> &visit)
{
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            visit(text.substr(start, i - start));
            // In "a\r\nb" the CR at 1 ends "a"; the LF at 2 is stepped over, so the next line
            // starts at 3 and no empty line appears between them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size())
        visit(text.substr(start));
}

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachTextLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void WipeSecret(std::string &secret)
{
    // sodium_memzero is not optimised away as a plain memset before a clear might be. It must come
    // first, because clear sets the size it needs to 0.
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

bool IsAscii(std::string_view text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char least = 0x80; // bounds of the second byte rule out overlong forms,
        unsigned char most = 0xBF;  // surrogates and code points past U+10FFFF
        // C0 and C1 are left out as leads because they could only begin overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                least = 0xA0;
            else if (lead == 0xED)
                most = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                least = 0x90;
            else if (lead == 0xF4)
                most = 0x8F;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            // The narrowed bounds hold for the second byte alone; ED A0 80, a surrogate, fails
            // here because `most` is 9F after ED.
            if (next < (k == 1 ? least : 0x80) || next > (k == 1 ? most : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> TextAsUtf8(std::string_view bytes)
{
    // UTF-8 is tried first because its rules are strict, while many UTF-8 texts would also decode
    // as GB18030, into the wrong characters.
    if (IsUtf8(bytes))
        return std::string(bytes);
    return GbkAsUtf8(bytes);
}

std::optional<std::string> GbkAsUtf8(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    return GbkDecoder().RunStrict(bytes);
}

std::string EscapeControls(std::string_view text, bool utf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Writes two hex digits, high half first: the escape byte 1B becomes \x1B.
    const auto escape = [](std::string &out, unsigned char code) {
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 15];
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            escape(out, c);
        } else if (utf8 && c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // The increment also consumes the second byte, so C2 85 becomes the single escape
            // \x85.
            escape(out, static_cast<unsigned char>(text[++i])); // U+0080 to U+009F, by its code
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

QString GbkToQString(std::string_view bytes)
{
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string utf8 = GbkDecoder().Run(bytes, "\xEF\xBF\xBD"); // U+FFFD
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string QStringToGbk(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view input(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (IsAscii(input))
        return std::string(input);
    thread_local Converter converter("GB18030", "UTF-8");
    return converter.Run(input, "?");
}

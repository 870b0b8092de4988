#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text routines shared by the whole program. Byte strings are GBK
// (GB18030) text; QString is used only at the window border.

// Cuts blanks and control characters (every code of 32 or less) from both ends.
std::string_view TrimBlanks(std::string_view text);
QString TrimBlanks(const QString &text);

// True when nothing is left once TrimBlanks has cut both ends.
bool IsBlank(std::string_view text);
bool IsBlank(const QString &text);

// Lowers the ASCII letters A to Z only; every other byte stays as it is.
std::string AsciiLower(std::string_view text);
void AsciiLowerInPlace(std::string &text);

// Parses a whole decimal integer with an optional sign; no blanks, no other
// characters, no overflow.
std::optional<int> ParseDecimalInt(std::string_view text);

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line
// (LF followed by CR counts as two line ends). The last line counts even
// without a line end, and a line end at the very end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);
// The same lines handed to `visit` one at a time, without copying them.
void ForEachTextLine(std::string_view text, const std::function<void(std::string_view)> &visit);

// Forgets a secret held in memory: its bytes are overwritten, then it is emptied.
void WipeSecret(std::string &secret);

// True when no byte is above 0x7F.
bool IsAscii(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Text from outside (a server's answer, a line of whois.ini, a typed label)
// as UTF-8: kept when it is UTF-8, converted when it is GBK, nothing when it
// is neither. Short GBK words can be valid UTF-8 too (小溪 reads as "СϪ");
// every Chinese character takes three bytes in UTF-8, so UTF-8 that holds
// none from U+0800 up is read as GBK when it decodes as GBK.
std::optional<std::string> TextAsUtf8(std::string_view bytes);

// Conversion between GBK/GB18030 bytes and QString. Bytes that do not
// decode are replaced by U+FFFD; characters GB18030 cannot hold do not occur
// (it covers all of Unicode).
QString GbkToQString(std::string_view bytes);
std::string QStringToGbk(const QString &text);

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
// as UTF-8: kept when it is valid UTF-8 (command-line arguments always are),
// converted when it is GBK, nothing when it is neither.
std::optional<std::string> TextAsUtf8(std::string_view bytes);
// GBK (GB18030) bytes as UTF-8, or nothing when a byte does not decode.
std::optional<std::string> GbkAsUtf8(std::string_view bytes);

// Text as a terminal or a plain-text file may show it: control characters
// (C0 and DEL, and in UTF-8 text the C1 range U+0080 to U+009F) become \xNN,
// so that no name or server text can move the cursor, recolour the screen
// or start a line of its own. GBK text passes `utf8` false: its trail
// bytes 0x80 to 0x9F are no C1 codes (and no GBK byte is below 0x40 or DEL
// but ASCII).
std::string EscapeControls(std::string_view text, bool utf8);

// Conversion between GBK/GB18030 bytes and QString. Bytes that do not
// decode are replaced by U+FFFD; characters GB18030 cannot hold do not occur
// (it covers all of Unicode).
QString GbkToQString(std::string_view bytes);
std::string QStringToGbk(const QString &text);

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

// Conversion between GBK/GB18030 bytes and QString. Bytes that do not
// decode are replaced by U+FFFD; characters GB18030 cannot hold do not occur
// (it covers all of Unicode).
QString GbkToQString(std::string_view bytes);
std::string QStringToGbk(const QString &text);

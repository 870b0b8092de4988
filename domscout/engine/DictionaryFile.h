#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// The entries of a dictionary file's bytes: one per line (CR LF, CR or LF),
// everything after a NUL byte ignored, blank lines, blanks and duplicates
// kept. A UTF-8 byte-order mark at the very start is dropped so that it does
// not become part of the first name.
std::vector<std::string> ParseDictionaryText(std::string_view bytes);

// Reads the whole file at `path` and parses it as above. Throws
// std::runtime_error naming the file when it cannot be read.
std::vector<std::string> ReadDictionaryFile(const QString &path);

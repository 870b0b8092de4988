#pragma once

#include <QString>

#include "util/WorkProgress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entries of a dictionary file's bytes: one per line (CR LF, CR or LF),
// blank lines, blanks and duplicates kept. A UTF-8 byte-order mark at the
// very start is dropped so that it does not become part of the first name.
// A file that is valid UTF-8 as a whole is UTF-8; any other is GBK, and its
// entries are handed out converted to UTF-8 (an entry that is not GBK
// either stays as it is, and no name is made of it). Throws
// std::runtime_error (as ReadDictionaryFile) for bytes that are no text: a
// NUL anywhere (a binary file, UTF-16 text).
std::vector<std::string> ParseDictionaryText(std::string_view bytes);

// The largest dictionary file read; a larger one is refused with its size.
inline constexpr long long kMaxDictionaryBytes = 64LL * 1024 * 1024;

// What a dictionary file held when a run read it: a run going on later
// reads it only while it holds the same, so that a state file can make the
// program send no other file's lines as queries.
struct TDictionaryFingerprint {
    int64_t size = 0;
    std::string sha256; // of the whole file, lower-case hex
    bool operator==(const TDictionaryFingerprint &) const = default;
};

// Opens the file at `path` for reading: a regular file (a FIFO, a device or
// a folder is refused at once, without waiting for it) of at most
// kMaxDictionaryBytes. Its descriptor (blocking; the caller closes it) and
// its size; throws std::runtime_error whose text (UTF-8) says why in the
// words the windows show, without the path.
int OpenDictionaryFile(const QString &path, int64_t &size);

// The rules above for a file read line by line: RefuseBinaryLine throws
// for a line (numbered from 1) that holds a NUL;
// DictionaryEntry gives a line as an entry, knowing whether the whole file
// is UTF-8.
void RefuseBinaryLine(std::string_view line, int64_t lineNumber);
std::string DictionaryEntry(std::string line, bool fileIsUtf8);

// Reads the whole file at `path` and parses it as above. A file that is not
// a regular file (a FIFO, a device, a folder) is refused at once, without
// waiting for it. Throws std::runtime_error whose text (UTF-8) says why in
// the words the windows show, without the path.
// `progress` hears of every megabyte read and may stop it (TWorkCancelled).
std::vector<std::string> ReadDictionaryFile(const QString &path, const TWorkProgress &progress = {});

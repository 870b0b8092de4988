#pragma once

#include <QString>

#include <string_view>
#include <sys/types.h>

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so the target is either the old file or the whole
// new one. The file gets `mode` (before the umask). Throws std::runtime_error
// naming the file when anything fails; the temporary file is then removed.
void WriteFileAtomically(const QString &path, std::string_view bytes, mode_t mode = 0644);

// Reads a whole file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const QString &path, std::string &bytes);

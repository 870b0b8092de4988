#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

// A file that could not be written or replaced; `code` is the errno value.
class TFileError : public std::runtime_error {
public:
    TFileError(const QString &path, const char *what, int code);
    QString path;
    int code;
};

// Writes `bytes` to a temporary file beside `path`, flushes it to disk,
// renames it over `path` and flushes the folder, so the target is either the
// old file or the whole new one, also after a power cut. A new file gets
// `mode` (before the umask); a replaced file keeps its permission bits,
// except that a private `mode` (no group or other bits) takes those bits
// away. A symbolic link is written through: its target is replaced, the link
// stays; unless `links` refuses them (files the program alone keeps, such as
// a run's state, where a link can only be a trap). Throws TFileError when
// anything fails; the temporary file is then removed.
enum class TLinks { WriteThrough, Refuse };
void WriteFileAtomically(
    const QString &path, std::string_view bytes, mode_t mode = 0644, TLinks links = TLinks::WriteThrough);

// Throws TFileError (ELOOP) when `path` is a symbolic link.
void RefuseSymbolicLink(const QString &path);

// Flushes a folder's entries (a rename in it) to disk; failures are ignored.
void SyncFolder(const QString &folder);

// The reason for an errno value in the words the windows show. A missing
// entry is the folder's fault when writing (the file would be made) and the
// file's when reading.
enum class TFileUse { Write, Read };
QString FileErrorReason(int code, TFileUse use = TFileUse::Write);

// Reads a whole file: a settings file, a table, a key. Returns false when
// it cannot be opened or read, is no regular file (a FIFO is refused, not
// waited on) or holds more than `mostBytes`.
inline constexpr int64_t kMostSmallFileBytes = 64LL << 20;
bool ReadWholeFile(const QString &path, std::string &bytes, int64_t mostBytes = kMostSmallFileBytes);

#pragma once

#include <QString>

#include <cerrno>
#include <cstdint>

// Whether a file read from disk may be reached through a symbolic link:
// the user's own files may, files the program alone keeps (a run's state,
// its record log, a zone index) may not, since a link there can only be a
// trap.
enum class TLinkRule { Follow, Refuse };

// Opens `path` for reading as only a regular file of at most `mostBytes`
// bytes: the open itself never waits (a FIFO without a writer would hang
// it), and what is not a regular file is refused before any byte is read.
// The descriptor comes back blocking, with the file's size in `size`.
// -1 with errno set otherwise: ELOOP for a link `links` refuses,
// kNotRegularFile for a FIFO, a device or a folder, EFBIG for a larger file.
inline constexpr int kNotRegularFile = EISDIR;
int OpenRegularFile(const QString &path, int64_t mostBytes, TLinkRule links, int64_t *size = nullptr);

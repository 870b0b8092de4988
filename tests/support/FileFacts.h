#pragma once

// What tests look at in files they made.

#include "settings/AtomicFile.h"

#include <QFile>
#include <QString>

#include <string>
#include <sys/stat.h>

// The permission bits of a file, or 0 when it is missing.
inline mode_t ModeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file's bytes, or "<missing>".
inline std::string Content(const QString &path)
{
    std::string bytes;
    return ReadWholeFile(path, bytes) ? bytes : "<missing>";
}

/*
 * Opens a file without waiting and examines the open descriptor instead of the path, so the checks
 * hold for the very file that will be read.
 */
#include "util/ReadableFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const QString &path, int64_t mostBytes, TLinkRule links, int64_t *size)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == TLinkRule::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return -1;
    struct stat info { };
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = kNotRegularFile;
    else if (info.st_size > mostBytes)
        error = EFBIG;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        // close may change errno, so the saved reason is put back after it for the caller.
        errno = error;
        return -1;
    }
    if (size)
        *size = info.st_size;
    return fd;
}

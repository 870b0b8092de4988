#include "settings/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QString &path, const char *what, int error)
{
    throw std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + std::strerror(error));
}

} // namespace

void WriteFileAtomically(const QString &path, std::string_view bytes, mode_t mode)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray pattern = target + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        Fail(path, "cannot write", errno);

    const auto cleanUp = [&](const char *what) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.constData());
        Fail(path, what, error);
    };
    if (::fchmod(fd, mode) != 0)
        cleanUp("cannot set the permissions of");
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            cleanUp("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        cleanUp("cannot write");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        Fail(path, "cannot write", error);
    }
    if (::rename(pattern.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(pattern.constData());
        Fail(path, "cannot replace", error);
    }
}

bool ReadWholeFile(const QString &path, std::string &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

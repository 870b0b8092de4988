#include "engine/DictionaryFile.h"

#include "checkers/TextTools.h"

#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> ParseDictionaryText(std::string_view bytes)
{
    static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Bom))
        bytes.remove_prefix(kUtf8Bom.size());
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return SplitTextLines(bytes);
}

int OpenDictionaryFile(const QString &path, int64_t &size)
{
    const auto fail = [](const QString &reason) { throw std::runtime_error(reason.toStdString()); };
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(FileErrorReason(errno));
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(QCoreApplication::translate("DictionaryFile", "不是普通文件"));
    }
    if (info.st_size > kMaxDictionaryBytes) {
        ::close(fd);
        fail(QCoreApplication::translate("DictionaryFile", "文件太大（%1 MB），最多可读 %2 MB")
                 .arg((info.st_size + (1 << 20) - 1) >> 20)
                 .arg(kMaxDictionaryBytes >> 20));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = info.st_size;
    return fd;
}

std::vector<std::string> ReadDictionaryFile(const QString &path, const TWorkProgress &progress)
{
    const auto fail = [](const QString &reason) { throw std::runtime_error(reason.toStdString()); };
    int64_t size = 0;
    const int fd = OpenDictionaryFile(path, size);
    std::string bytes(static_cast<size_t>(size), '\0');
    constexpr size_t kChunk = 1 << 20;
    size_t done = 0;
    while (done < bytes.size()) {
        if (progress && !progress(static_cast<int64_t>(done), static_cast<int64_t>(bytes.size()))) {
            ::close(fd);
            throw TWorkCancelled();
        }
        const ssize_t n = ::read(fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            fail(FileErrorReason(error));
        }
        if (n == 0)
            break; // the file shrank meanwhile
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return ParseDictionaryText(bytes);
}

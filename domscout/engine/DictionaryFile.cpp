/*
 * Turns a dictionary file into a list of text entries. ReadDictionaryFile opens it through
 * OpenDictionaryFile, reads it into memory chunk by chunk and passes the bytes to
 * ParseDictionaryText, which splits them, refuses lines holding a NUL and converts text that is
 * not UTF-8 from GBK. Failures are thrown as std::runtime_error with a translated message, a
 * cancelled read as TWorkCancelled.
 */
#include "engine/DictionaryFile.h"

#include "util/TextTools.h"

#include "settings/AtomicFile.h"
#include "util/ReadableFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

void RefuseBinaryLine(std::string_view line, int64_t lineNumber)
{
    // No text holds a NUL, and nearly every binary file does; another
    // control character only makes its name one no registry can hold.
    const size_t nul = line.find('\0');
    if (nul == std::string_view::npos)
        return;
    // UTF-16 text holds a NUL beside every ASCII character.
    const bool utf16 = lineNumber == 1 && line.size() >= 2
        && ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF'));
    const QString reason = utf16
        ? QCoreApplication::translate("DictionaryFile", "这是 UTF-16 文本，请另存为 UTF-8 或 GBK 文本")
        : QCoreApplication::translate("DictionaryFile", "不是文本文件（第 %1 行含有 NUL 字节）").arg(lineNumber);
    throw std::runtime_error(reason.toStdString());
}

std::string DictionaryEntry(std::string line, bool fileIsUtf8)
{
    if (fileIsUtf8)
        return line;
    // A line that does not convert from GBK is kept with its bytes unchanged.
    std::optional<std::string> utf8 = GbkAsUtf8(line);
    return utf8 ? std::move(*utf8) : std::move(line);
}

std::vector<std::string> ParseDictionaryText(std::string_view bytes)
{
    static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // Dropped before splitting, or the mark would become part of the first entry.
    if (bytes.starts_with(kUtf8Bom))
        bytes.remove_prefix(kUtf8Bom.size());
    std::vector<std::string> lines = SplitTextLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i)
        RefuseBinaryLine(lines[i], static_cast<int64_t>(i) + 1);
    // Line ends are ASCII, so the file is UTF-8 exactly when every line is.
    const bool utf8 = IsUtf8(bytes);
    for (std::string &line : lines)
        line = DictionaryEntry(std::move(line), utf8);
    return lines;
}

int OpenDictionaryFile(const QString &path, int64_t &size)
{
    const auto fail = [](const QString &reason) { throw std::runtime_error(reason.toStdString()); };
    const int fd = OpenRegularFile(path, kMaxDictionaryBytes, TLinkRule::Follow, &size);
    if (fd >= 0)
        return fd;
    // errno carries the opener's own kNotRegularFile as well as system codes, so it must be read
    // before another call can change it.
    switch (errno) {
    case kNotRegularFile:
        fail(QCoreApplication::translate("DictionaryFile", "不是普通文件"));
        break;
    case EFBIG: {
        struct stat info { };
        ::stat(QFile::encodeName(path).constData(), &info);
        // The size is rounded up to whole MB: 1048577 bytes show as 2.
        fail(QCoreApplication::translate("DictionaryFile", "文件太大（%1 MB），最多可读 %2 MB")
                 .arg((info.st_size + (1 << 20) - 1) >> 20)
                 .arg(kMaxDictionaryBytes >> 20));
        break;
    }
    default:
        fail(FileErrorReason(errno, TFileUse::Read));
    }
    // Not reached, since `fail` throws in every case above.
    return -1;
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
        // Asked before each chunk; returning false ends the read.
        if (progress && !progress(static_cast<int64_t>(done), static_cast<int64_t>(bytes.size()))) {
            ::close(fd);
            throw TWorkCancelled();
        }
        const ssize_t n = ::read(fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            fail(FileErrorReason(error, TFileUse::Read));
        }
        if (n == 0)
            break; // the file shrank meanwhile
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // Cuts the unread tail of a file that shrank; its zero bytes would otherwise be refused as
    // NULs.
    bytes.resize(done);
    return ParseDictionaryText(bytes);
}

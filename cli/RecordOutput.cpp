/*
 * Opens the file a run's records go to, either emptied (Start) or cut back to a known length and
 * read for the names already in it (GoOn). Both go through Open, which sets `file_` and `length_`
 * for a regular file that isn't a symbolic link, and both report a failure as false with the
 * reason in `why`. GoOn collects the names with ForEachLine and NameOfRecord, whose `format` must
 * be the one the records were written in.
 */
#include "RecordOutput.h"

#include "CliText.h"

#include "records/RecordFormat.h"
#include "util/TextTools.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ErrorText(int error)
{
    if (error == ELOOP)
        return CliText(QT_TRANSLATE_NOOP("Cli", "it is a symbolic link"));
    return std::strerror(error);
}

// Every line of the first `length` bytes of `fd`, a chunk at a time.
template <typename Each> bool ForEachLine(int fd, int64_t length, Each each)
{
    // Outlives the chunk, so a line that begins in one chunk and ends in the next is still handed
    // over whole.
    std::string line;
    std::string chunk(1 << 16, '\0');
    for (int64_t at = 0; at < length;) {
        const ssize_t n = ::pread(fd, chunk.data(),
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), length - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[static_cast<size_t>(i)] != '\n') {
                line += chunk[static_cast<size_t>(i)];
                continue;
            }
            each(line);
            line.clear();
        }
    }
    if (!line.empty())
        each(line);
    return true;
}

} // namespace

TRecordOutputFile::~TRecordOutputFile()
{
    if (file_)
        std::fclose(file_);
}

bool TRecordOutputFile::Open(const QString &path, int flags, std::string &why)
{
    // Non-blocking, so that a FIFO there is refused without waiting for a reader.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = ErrorText(errno);
        return false;
    }
    struct stat info { };
    // Asks about the open descriptor, not the path, so the file examined is the one that will be
    // written.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = CliText(QT_TRANSLATE_NOOP("Cli", "it is not a regular file"));
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success `file_` owns the descriptor and the destructor closes it, also when Start or GoOn
    // fails later; until then it is closed by hand.
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        why = ErrorText(errno);
        ::close(fd);
        return false;
    }
    length_ = info.st_size;
    return true;
}

bool TRecordOutputFile::Start(const QString &path, std::string &why)
{
    if (!Open(path, O_RDWR | O_CREAT | O_APPEND, why))
        return false;
    // Emptied only now, not through O_TRUNC in the flags, so that a file Open refuses keeps its
    // content.
    if (::ftruncate(::fileno(file_), 0) != 0) {
        why = ErrorText(errno);
        return false;
    }
    length_ = 0;
    return true;
}

bool TRecordOutputFile::GoOn(const QString &path, int64_t length, CliOptions::Format format,
    std::unordered_set<std::string> &filed, std::string &why)
{
    if (!Open(path, O_RDWR | O_APPEND, why))
        return false;
    // Must come before the cut, as ftruncate would fill a shorter file up with zero bytes. For a
    // `length` of 1000, a file of 900 bytes is refused and one of 1200 is cut to 1000.
    if (length_ < length) {
        why = CliText(
            QT_TRANSLATE_NOOP("Cli", "it holds less than the run had written (%1 of %2 bytes)"), length_, length);
        return false;
    }
    // What was written after the state was saved comes again, once.
    if (::ftruncate(::fileno(file_), length) != 0) {
        why = ErrorText(errno);
        return false;
    }
    length_ = length;
    if (!ForEachLine(::fileno(file_), length, [&](const std::string &line) {
            if (std::string name = NameOfRecord(line, format); !name.empty())
                filed.insert(std::move(name));
        })) {
        why = ErrorText(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

// Returns an empty string for a line that gives no name, such as the CSV header, and GoOn leaves
// such lines out of `filed`.
std::string NameOfRecord(const std::string &line, CliOptions::Format format)
{
    switch (format) {
    case CliOptions::Format::Jsonl: {
        const std::optional<TDecidedName> record = RecordFormat::FromJsonObject(line);
        return record ? record->domainName : std::string();
    }
    case CliOptions::Format::Csv:
        if (line == RecordFormat::CsvHeader())
            return {};
        // No name holds a comma or needs quoting.
        return QStringToGbk(QString::fromStdString(line.substr(0, line.find(','))));
    case CliOptions::Format::Text:
        // "name  verdict", or "中文.org (xn--fiq228c.org)  verdict": no name holds a blank.
        return QStringToGbk(QString::fromStdString(line.substr(0, line.find(' '))));
    }
    return {};
}

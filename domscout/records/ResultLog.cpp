/*
 * Keeps decided names in a file, one JSON line each, and reads them back. Open clears the last
 * error, and Append writes a batch with a single flush at its end. After a failed write the log is
 * closed but its error stays, so further Appends return false until the next Open.
 */
#include "records/ResultLog.h"

#include "records/RecordFormat.h"
#include "util/ReadableFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

TResultLog::~TResultLog()
{
    Close();
}

bool TResultLog::Open(const QString &path, bool keepRecords)
{
    Close();
    path_ = path;
    error_ = 0;
    // Never through a symbolic link: it would send the records elsewhere.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (keepRecords ? O_APPEND : O_TRUNC), 0600);
    if (fd >= 0) {
        file_ = ::fdopen(fd, keepRecords ? "a" : "w");
        if (!file_)
            ::close(fd);
    }
    if (!file_)
        error_ = errno;
    return file_ != nullptr;
}

bool TResultLog::Append(const std::vector<TDecidedName> &names)
{
    // A log that was never opened has no error: Append then drops the names and returns true.
    if (!file_)
        return error_ == 0;
    for (const TDecidedName &name : names)
        std::fputs((RecordFormat::JsonObject(name) + "\n").c_str(), file_);
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        // EIO stands in when errno is 0, since a zero error_ would make the next Append report
        // success.
        error_ = errno != 0 ? errno : EIO;
        Close();
        return false;
    }
    return true;
}

void TResultLog::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void TResultLog::Remove()
{
    Close();
    if (!path_.isEmpty())
        QFile::remove(path_);
}

std::vector<TDecidedName> TResultLog::Read(const QString &path)
{
    std::vector<TDecidedName> names;
    const int fd = OpenRegularFile(path, kMostResultLogBytes, TLinkRule::Refuse);
    if (fd < 0)
        return names;
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return names;
    }
    std::unordered_map<std::string, size_t> where;
    char *line = nullptr;
    size_t room = 0;
    for (ssize_t length; (length = ::getline(&line, &room, file)) >= 0;) {
        std::optional<TDecidedName> name
            = RecordFormat::FromJsonObject(std::string_view(line, static_cast<size_t>(length)));
        if (!name)
            continue;
        // names.size() is the index a new name is about to get. Records a, b, a again leave the
        // later a at index 0 and b at 1.
        const auto [found, fresh] = where.emplace(name->domainName, names.size());
        if (fresh)
            names.push_back(std::move(*name));
        else
            names[found->second] = std::move(*name);
    }
    std::free(line);
    std::fclose(file);
    return names;
}

#include "records/ResultLog.h"

#include "records/RecordFormat.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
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
    if (!file_)
        return error_ == 0;
    for (const TDecidedName &name : names)
        std::fputs((RecordFormat::JsonObject(name) + "\n").c_str(), file_);
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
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
    std::unordered_map<std::string, size_t> where;
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        std::optional<TDecidedName> name = RecordFormat::FromJsonObject(line);
        if (!name)
            continue;
        const auto [found, fresh] = where.emplace(name->domainName, names.size());
        if (fresh)
            names.push_back(std::move(*name));
        else
            names[found->second] = std::move(*name);
    }
    return names;
}

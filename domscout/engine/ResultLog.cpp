/*
 * Keeps checked names in a file of one JSON object per line, which can be continued, deleted or
 * read back into a list.
 */
#include "engine/ResultLog.h"

#include "engine/RecordFormat.h"

#include <QFile>

#include <fstream>
#include <unordered_map>

TResultLog::~TResultLog()
{
    Close();
}

bool TResultLog::Open(const QString &path, bool keepRecords)
{
    Close();
    path_ = path;
    // Mode a continues the existing file and w empties it.
    file_ = std::fopen(QFile::encodeName(path).constData(), keepRecords ? "ae" : "we");
    return file_ != nullptr;
}

void TResultLog::Append(const std::vector<TCheckedName> &names)
{
    if (!file_)
        return;
    for (const TCheckedName &name : names)
        std::fputs((RecordFormat::JsonObject(name) + "\n").c_str(), file_);
    // Flushed after each batch, so the records leave the process's buffer and survive if it ends
    // abruptly.
    std::fflush(file_);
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

std::vector<TCheckedName> TResultLog::Read(const QString &path)
{
    std::vector<TCheckedName> names;
    std::unordered_map<std::string, size_t> where;
    std::ifstream file(QFile::encodeName(path).toStdString(), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        std::optional<TCheckedName> name = RecordFormat::FromJsonObject(line);
        if (!name)
            continue;
        // A name seen again replaces its earlier record but keeps that record's place: lines A, B,
        // A give the second A, then B.
        const auto [found, fresh] = where.emplace(name->domainName, names.size());
        if (fresh)
            names.push_back(std::move(*name));
        else
            names[found->second] = std::move(*name);
    }
    return names;
}

/*
 * Locates, lists and consults the zone index files of a data folder. Building a TZoneSet opens the
 * index of each requested extension and keeps it if its header names that extension and its source
 * date passes ZoneIsFresh. Registered and SourceOf then answer from that map without opening files
 * again. ListZoneIndexes applies no age limit, so a listing also shows old indexes and ones that
 * fail to open.
 */
#include "zone/ZoneSet.h"

#include "util/TextTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ZoneFolderOf(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("zones"));
}

// The extension is lowered for the file name, so "COM" and "com" both lead to com.zoneidx.
QString ZoneIndexPath(const QString &zoneFolder, const std::string &ext)
{
    return QDir(zoneFolder).filePath(QString::fromStdString(AsciiLower(ext)) + QStringLiteral(".zoneidx"));
}

std::vector<TZoneInfo> ListZoneIndexes(const QString &folder)
{
    std::vector<TZoneInfo> found;
    const QFileInfoList files
        = QDir(folder).entryInfoList({QStringLiteral("*.zoneidx")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &file : files) {
        TZoneInfo info;
        // The file name serves as the extension until the header is read. A file that cannot be
        // opened is thus still listed, with the reason in `problem`.
        info.ext = file.completeBaseName().toStdString();
        info.path = file.filePath();
        if (const std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(info.path, &info.problem)) {
            const TZoneIndexHeader &header = index->Header();
            info.ext = index->Ext();
            info.labels = static_cast<int64_t>(header.labelCount);
            info.serial = header.serial;
            info.zoneDate = QDateTime::fromSecsSinceEpoch(header.sourceDate, Qt::UTC);
            info.importedAt = QDateTime::fromSecsSinceEpoch(header.importedAt, Qt::UTC);
        }
        found.push_back(std::move(info));
    }
    return found;
}

bool ZoneIsFresh(const QDateTime &zoneDate, int maxAgeDays, const QDateTime &now)
{
    // A stale zone would read a name dropped since as registered; a date
    // still to come (a wrong clock, a forged header) tells nothing of its age.
    if (!zoneDate.isValid() || !now.isValid())
        return false;
    // With maxAgeDays 7 the limit is 604800 seconds, and a zone exactly that old still passes.
    const qint64 age = zoneDate.secsTo(now);
    return age >= 0 && age <= static_cast<qint64>(maxAgeDays) * 86400;
}

QString ZoneAgeText(const QDateTime &date, const QDateTime &now)
{
    // A future date is raised to zero and reads as 0 hours. 90000 seconds give 1 day, 7200 give 2
    // hours.
    const qint64 seconds = std::max<qint64>(0, date.secsTo(now));
    const int days = static_cast<int>(seconds / 86400);
    const int hours = static_cast<int>(seconds / 3600);
    if (days > 0)
        return QCoreApplication::translate("ZoneSet", "%n 天", nullptr, days);
    return QCoreApplication::translate("ZoneSet", "%n 小时", nullptr, hours);
}

TZoneSet::TZoneSet(
    const QString &folder, const std::vector<std::string> &extensions, int maxAgeDays, const QDateTime &now)
{
    for (const std::string &ext : extensions) {
        std::unique_ptr<TZoneIndex> index = TZoneIndex::Open(ZoneIndexPath(folder, ext));
        // The extension in the header must match too, so an index copied to another extension's
        // file name decides nothing.
        if (index && index->Ext() == AsciiLower(ext)
            && ZoneIsFresh(QDateTime::fromSecsSinceEpoch(index->Header().sourceDate, Qt::UTC), maxAgeDays, now))
            indexes_.emplace(ext, std::move(index));
    }
}

bool TZoneSet::Registered(const std::string &label, const std::string &ext) const
{
    // Keys keep the spelling given to the constructor, so `ext` must be spelled the same way here.
    const auto found = indexes_.find(ext);
    return found != indexes_.end() && found->second->Contains(AsciiLower(label)); // random names keep their case
}

std::string TZoneSet::SourceOf(const std::string &ext) const
{
    const auto found = indexes_.find(ext);
    if (found == indexes_.end())
        return {};
    return AsciiLower(ext) + ".zoneidx#" + std::to_string(found->second->Header().serial);
}

#pragma once

#include "zone/ZoneIndex.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

// One index in the zone folder, as the windows and the command line list it.
struct TZoneInfo {
    std::string ext;
    QString path;
    int64_t labels = 0;
    uint64_t serial = 0;
    QDateTime zoneDate;
    QDateTime importedAt;
    QString problem; // why it cannot be used; empty when it can
};

// The zone folder of a data folder: "<data>/zones".
QString ZoneFolderOf(const QString &dataFolder);

// The index file of `ext` in `zoneFolder`: "<folder>/<ext>.zoneidx".
QString ZoneIndexPath(const QString &zoneFolder, const std::string &ext);

// Every "*.zoneidx" in `folder`, by extension.
std::vector<TZoneInfo> ListZoneIndexes(const QString &folder);

// True while a zone of `zoneDate` may decide names: at most `maxAgeDays` old,
// and not dated in the future.
bool ZoneIsFresh(const QDateTime &zoneDate, int maxAgeDays, const QDateTime &now = QDateTime::currentDateTimeUtc());

// "3 天", "5 小时": how long ago `date` was.
QString ZoneAgeText(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The indexes a run may use: those of its extensions whose zone is at most
// `maxAgeDays` old. A name found in one is registered; a name not found
// still goes to its registry, since held and reserved names, and names
// without name servers, are not in a zone.
class TZoneSet {
public:
    TZoneSet(const QString &folder, const std::vector<std::string> &extensions, int maxAgeDays,
        const QDateTime &now = QDateTime::currentDateTimeUtc());

    bool Empty() const { return indexes_.empty(); }
    bool Registered(const std::string &label, const std::string &ext) const;
    // What a record names as its server: the index file and the zone's serial.
    std::string SourceOf(const std::string &ext) const;

private:
    std::map<std::string, std::unique_ptr<TZoneIndex>> indexes_;
};

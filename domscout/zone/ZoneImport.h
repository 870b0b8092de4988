#pragma once

#include "util/WorkProgress.h"

#include <QString>

#include <cstdint>
#include <string>

// What an import wrote.
struct TZoneImportResult {
    QString indexPath;
    int64_t labels = 0; // distinct registered labels
    uint64_t serial = 0;
    int64_t brokenRecords = 0; // skipped, the rest read
};

// Reads the zone file at `zonePath` (master-file text, gzip-compressed or
// plain) and writes the index of its registered labels under `ext` into
// `zoneFolder`. It streams: memory stays bounded whatever the zone holds
// (its size, or one name over and over), the labels passing through
// temporary files beside the index, each sorted in bounded runs. The
// new index is written aside and renamed over the old one only when the
// whole zone was read, so a broken, cut or foreign file (one with no name
// of `ext`) leaves the previous index as it was. `progress` hears how far
// the work is, in thousandths, and may stop it (TWorkCancelled). Throws
// std::runtime_error with a message in the words the windows show.
TZoneImportResult ImportZoneFile(
    const QString &zonePath, const std::string &ext, const QString &zoneFolder, const TWorkProgress &progress = {});

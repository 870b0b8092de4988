#include "CliZone.h"

#include "CliDataFolder.h"
#include "CliOptions.h"
#include "CliText.h"
#include "ExitCodes.h"

#include "util/TextTools.h"
#include "zone/ZoneImport.h"
#include "zone/ZoneSet.h"

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

const char kZoneHelp[] = QT_TRANSLATE_NOOP("Cli",
    "usage: domscout-cli zone import FILE --ext EXT [--zone-dir DIR | --data-dir DIR] [-q]\n"
      "       domscout-cli zone list [--zone-dir DIR | --data-dir DIR]\n"
      "The options may also stand before 'zone'; --format and -j are accepted there and do nothing here.\n"
      "Zone files (DNS master-file text, gzip-compressed or plain, as ICANN's CZDS serves them) list every\n"
      "registered name of an extension. 'import' turns one into the index a search looks names up in;\n"
      "the previous index stays until the new one is complete. 'list' shows each index with its zone's\n"
      "serial and age. Indexes live in --zone-dir, by default the data folder's zones/. On a terminal\n"
      "the import shows how far it is on standard error.\n");

int Usage(const std::string &message)
{
    std::fprintf(stderr, "domscout-cli zone: %s\n",
        CliText(QT_TRANSLATE_NOOP("Cli", "%1 (see domscout-cli zone --help)"), message).c_str());
    return kExitUsage;
}

int List(const QString &folder)
{
    const std::vector<TZoneInfo> indexes = ListZoneIndexes(folder);
    if (indexes.empty()) {
        std::printf("no zone index in %s\n", folder.toLocal8Bit().constData());
        return kExitDone;
    }
    std::printf("%-12s %12s %12s  %-20s %s\n", "ext", "names", "serial", "zone date", "age");
    for (const TZoneInfo &info : indexes) {
        if (!info.problem.isEmpty()) {
            std::printf("%-12s unusable: %s\n", info.ext.c_str(), info.problem.toUtf8().constData());
            continue;
        }
        std::printf("%-12s %12lld %12llu  %-20s %s\n", info.ext.c_str(), static_cast<long long>(info.labels),
            static_cast<unsigned long long>(info.serial), info.zoneDate.toString(Qt::ISODate).toUtf8().constData(),
            ZoneAgeText(info.zoneDate).toUtf8().constData());
    }
    return kExitDone;
}

} // namespace

int RunZoneCommand(const std::vector<std::string> &arguments)
{
    std::string action;
    std::string file;
    std::string ext;
    QString folder;
    QString dataFolder;
    bool quiet = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        TCliArgument parsed(arguments, i);
        const std::string argument = parsed.Flag();
        const auto value = [&parsed] { return parsed.Value(); };
        if (argument == "-h" || argument == "--help") {
            std::fputs(CliText(kZoneHelp).c_str(), stdout);
            return kExitDone;
        } else if (argument == "--version") {
            std::fputs(CliVersionText().c_str(), stdout);
            return kExitDone;
        } else if (argument == "--format") {
            const std::optional<std::string> given = value();
            if (!given || (*given != "jsonl" && *given != "csv" && *given != "text"))
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "--format needs jsonl, csv or text")));
        } else if (argument == "-j" || argument == "--workers") {
            const std::optional<std::string> given = value();
            const std::optional<int> workers = given ? ParseDecimalInt(*given) : std::nullopt;
            if (!workers || *workers < 1 || *workers > 1000)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 1 to 1000"), argument));
        } else if (argument == "--") {
            continue;
        } else if (argument == "--ext") {
            const std::optional<std::string> given = value();
            if (!given)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "--ext needs an extension")));
            ext = *given;
        } else if (argument == "--zone-dir") {
            const std::optional<std::string> given = value();
            if (!given || given->empty())
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"), argument));
            folder = QString::fromLocal8Bit(given->c_str());
        } else if (argument == "--data-dir") {
            const std::optional<std::string> given = value();
            if (!given || given->empty())
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"), argument));
            dataFolder = QString::fromLocal8Bit(given->c_str());
        } else if (argument == "-q" || argument == "--quiet") {
            quiet = true;
        } else if (argument.starts_with("-")) {
            return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "unknown option '%1'"), argument));
        } else if (action.empty()) {
            action = argument;
        } else if (file.empty()) {
            file = argument;
        } else {
            return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "one zone file at a time")));
        }
    }
    std::string error;
    const std::optional<QString> data = CliDataFolder(dataFolder, error);
    if (!data)
        return Usage(error);
    if (folder.isEmpty())
        folder = ZoneFolderOf(*data);
    if (action == "list")
        return List(folder);
    if (action != "import")
        return Usage(action.empty() ? CliText(QT_TRANSLATE_NOOP("Cli", "import or list?"))
                                    : CliText(QT_TRANSLATE_NOOP("Cli", "unknown action '%1'"), action));
    if (file.empty() || ext.empty())
        return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "import needs FILE and --ext EXT")));
    while (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);

    // A log gets no progress; a terminal gets a line redrawn as its figure changes.
    const bool showsProgress = !quiet && ::isatty(STDERR_FILENO);
    int64_t shownPercent = -1;
    try {
        const TZoneImportResult result = ImportZoneFile(
            QString::fromLocal8Bit(file.c_str()), ext, folder, [&](int64_t done, int64_t total) {
                const int64_t percent = total > 0 ? done * 100 / total : -1;
                if (showsProgress && percent >= 0 && percent != shownPercent) {
                    std::fprintf(stderr, "\r%s",
                        CliText(
                            QT_TRANSLATE_NOOP("Cli", "importing the zone: %1 %"), QStringLiteral("%1").arg(percent, 3))
                            .c_str());
                    shownPercent = percent;
                }
                return true;
            });
        if (shownPercent >= 0)
            std::fputc('\n', stderr);
        std::printf("%s: %lld names, serial %llu -> %s\n", ext.c_str(), static_cast<long long>(result.labels),
            static_cast<unsigned long long>(result.serial), result.indexPath.toLocal8Bit().constData());
        if (result.brokenRecords > 0)
            std::fprintf(stderr, "domscout-cli zone: %s\n",
                CliText(QT_TRANSLATE_NOOP("Cli", "%1 broken records skipped"), result.brokenRecords).c_str());
        return kExitDone;
    } catch (const std::exception &error) {
        if (shownPercent >= 0)
            std::fputc('\n', stderr);
        std::fprintf(stderr, "domscout-cli zone: %s\n", error.what());
        return kExitFailed;
    }
}

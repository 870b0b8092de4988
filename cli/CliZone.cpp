/*
 * Reads the words after "zone" in one pass, then either imports a zone file into an index or lists
 * the indexes. The loop in RunZoneCommand looks each flag up in the table behind ZoneFlags(),
 * which the help text is built from too, and only fills local variables, so flags may stand
 * before, between or after the words. The folder is settled after the loop, and then the action is
 * chosen. Wrong input leaves through Usage with exit code 2, a std::exception thrown by the import
 * with 1.
 */
#include "CliZone.h"

#include "CliDataFolder.h"
#include "CliOptions.h"
#include "CliText.h"
#include "CliVersion.h"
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

using enum TFlagValue;
using enum TFlagCompletion;

// The flags of 'zone'; those of a search that may stand before the word
// 'zone' are taken here too, and --format and -j do nothing.
const TCliFlag<TZoneFlag> kZoneFlags[] = {
    {TZoneFlag::Ext, "--ext", "", "EXT", Next, Extensions, "", QT_TRANSLATE_NOOP("Cli", "the zone's extension"),
        nullptr},
    {TZoneFlag::ZoneDir, "--zone-dir", "", "DIR", Next, Folder, "", QT_TRANSLATE_NOOP("Cli", "the indexes' folder"),
        QT_TRANSLATE_NOOP("Cli", "the data folder's zones/")},
    {TZoneFlag::DataDir, "--data-dir", "", "DIR", Next, Folder, "",
        QT_TRANSLATE_NOOP("Cli", "the data folder, which must exist"), nullptr},
    {TZoneFlag::Quiet, "--quiet", "-q", "", Switch, None, "", QT_TRANSLATE_NOOP("Cli", "no progress"), nullptr},
    {TZoneFlag::Help, "--help", "-h", "", Switch, None, "", QT_TRANSLATE_NOOP("Cli", "this text"), nullptr},
    {TZoneFlag::Version, "--version", "", "", Switch, None, "", nullptr, nullptr},
    {TZoneFlag::Format, "--format", "", "F", Next, Words, "jsonl csv text", nullptr, nullptr},
    {TZoneFlag::Workers, "--workers", "-j", "N", Next, Text, "", nullptr, nullptr},
};

// Returns the exit code so that callers can print and leave in one statement. `message` comes
// finished and is filled in as an argument, so a "%1" typed by the user inside it is printed as it
// is.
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
    // The widths here and in the rows below have to change together, or the headings no longer
    // stand over their columns.
    std::printf("%-12s %12s %12s  %-20s %s\n", "ext", "names", "serial", "zone date", "age");
    for (const TZoneInfo &info : indexes) {
        // An unusable index keeps its row but shows the reason in place of its figures; the
        // listing goes on and the exit code stays 0.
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

std::span<const TCliFlag<TZoneFlag>> ZoneFlags()
{
    return kZoneFlags;
}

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
        if (argument == "--")
            continue;
        const TCliFlag<TZoneFlag> *flag = FindFlag(ZoneFlags(), argument);
        if (!flag) {
            if (argument.starts_with("-"))
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "unknown option '%1'"), argument));
            // Words that are no flag are taken by position: the first is the action, the second
            // the file. With "import a.gz b.gz" the third word, b.gz, is refused.
            if (action.empty())
                action = argument;
            else if (file.empty())
                file = argument;
            else
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "one zone file at a time")));
            continue;
        }
        if (parsed.HasInlineValue() && flag->value == TFlagValue::Switch)
            return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 takes no value"), argument));
        // nullopt stands both for a switch and for a flag whose value is missing; the cases that
        // need a value test for it before they use it.
        const std::optional<std::string> given = flag->value == TFlagValue::Switch ? std::nullopt : parsed.Value();
        switch (flag->id) {
        // Ends the command before anything later is looked at: "--help --nonsense" prints the help
        // and returns 0, while "--nonsense --help" is a usage error.
        case TZoneFlag::Help:
            std::fputs((CliText(kZoneHelp) + "\n" + FlagHelpLines(ZoneFlags())).c_str(), stdout);
            return kExitDone;
        case TZoneFlag::Version:
            std::fputs(CliVersionText().c_str(), stdout);
            return kExitDone;
        // The value is checked and then dropped: a bad one is a usage error even though the format
        // changes nothing here.
        case TZoneFlag::Format:
            if (!given || !FormatNamed(*given))
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "--format needs jsonl, csv or text")));
            break;
        case TZoneFlag::Workers: {
            const std::optional<int> workers = given ? ParseDecimalInt(*given) : std::nullopt;
            if (!workers || *workers < 1 || *workers > 1000)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 1 to 1000"), argument));
            break;
        }
        case TZoneFlag::Ext:
            if (!given)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "--ext needs an extension")));
            ext = *given;
            break;
        case TZoneFlag::ZoneDir:
            // An empty name can't be let through, since an empty `folder` means further down that
            // no --zone-dir was given.
            if (!given || given->empty())
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"), argument));
            folder = QString::fromLocal8Bit(given->c_str());
            break;
        case TZoneFlag::DataDir:
            if (!given || given->empty())
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"), argument));
            dataFolder = QString::fromLocal8Bit(given->c_str());
            break;
        case TZoneFlag::Quiet:
            quiet = true;
            break;
        }
    }
    std::string error;
    // The data folder is settled even when --zone-dir is given, so a failure here ends the command
    // either way. With both given, --zone-dir decides where the indexes are.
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
    // The percentage last drawn, -1 while nothing has been. It keeps the line from being redrawn
    // for an unchanged figure and tells afterwards whether a line break is due.
    int64_t shownPercent = -1;
    try {
        const TZoneImportResult result
            = ImportZoneFile(QString::fromLocal8Bit(file.c_str()), ext, folder, [&](int64_t done, int64_t total) {
                  // Whole percent, rounded down: 1999 of 5000 gives 39. A total of 0 or less gives
                  // -1, which avoids the division and draws nothing.
                  const int64_t percent = total > 0 ? done * 100 / total : -1;
                  if (showsProgress && percent >= 0 && percent != shownPercent) {
                      // The carriage return goes back to the start of the line, and the figure is
                      // padded to three places, "  7" or "100", so that the new text covers the
                      // old one entirely.
                      std::fprintf(stderr, "\r%s",
                          CliText(QT_TRANSLATE_NOOP("Cli", "importing the zone: %1 %"),
                              QStringLiteral("%1").arg(percent, 3))
                              .c_str());
                      shownPercent = percent;
                  }
                  return true;
              });
        // The progress line has no line break of its own; without this one the result would be
        // joined to it when both go to the terminal.
        if (shownPercent >= 0)
            std::fputc('\n', stderr);
        std::printf("%s: %lld names, serial %llu -> %s\n", ext.c_str(), static_cast<long long>(result.labels),
            static_cast<unsigned long long>(result.serial), result.indexPath.toLocal8Bit().constData());
        // Skipped records are only reported; the import still counts as done and returns 0.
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

/*
 * Picks a command's data folder: the first non-empty source wins, so an empty DOMSCOUT_HOME counts
 * as unset, and only a user-named folder is checked.
 */
#include "CliDataFolder.h"

#include "CliText.h"

#include "settings/DataFolder.h"

#include <QFileInfo>

std::optional<QString> CliDataFolder(const QString &given, std::string &error)
{
    const QString named = given.isEmpty() ? qEnvironmentVariable("DOMSCOUT_HOME") : given;
    if (named.isEmpty())
        return DataFolder();
    if (!QFileInfo(named).isDir()) {
        error = CliText(QT_TRANSLATE_NOOP("Cli", "no such folder: %1"), named);
        return std::nullopt;
    }
    return named;
}

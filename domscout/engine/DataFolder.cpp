/*
 * Tries an environment override, then the program's own folder, then the per-user one, and stops
 * at the first that fits.
 */
#include "engine/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString DataFolder()
{
    const QString overridden = qEnvironmentVariable("DOMSCOUT_HOME");
    if (!overridden.isEmpty())
        return overridden;

    // Qt knows this path only once the application object exists, so create that first.
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty() && QFileInfo(programFolder).isWritable())
        return programFolder;

    const QString folder = UserConfigFolder();
    QDir().mkpath(folder);
    return folder;
}

QString UserConfigFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/domscout");
}

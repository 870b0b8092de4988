#include "settings/DataFolder.h"

#include "InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString DataFolder()
{
    const QString overridden = qEnvironmentVariable("DOMSCOUT_HOME");
    if (!overridden.isEmpty())
        return overridden;

    const QString programFolder = QCoreApplication::applicationDirPath();
    if (IsPortableFolder(programFolder))
        return programFolder;

    const QString folder = UserConfigFolder();
    QDir().mkpath(folder);
    return folder;
}

bool IsPortableFolder(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return false;
    // An installed program shares its folder with every other program: even
    // when it may write there (root), its data goes to the user's folder.
    const QString folder = QDir(programFolder).canonicalPath();
    if (folder.isEmpty())
        return false; // gone
    for (const char *system : {DOMSCOUT_INSTALLED_BIN_FOLDER, "/usr/bin", "/usr/local/bin", "/bin", "/usr/games"}) {
        if (folder == QDir(QString::fromUtf8(system)).canonicalPath())
            return false;
    }
    return QFileInfo(programFolder).isWritable();
}

QString UserConfigFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/domscout");
}

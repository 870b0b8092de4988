/*
 * Prepares the program's shared data at creation: the whois table, the update source and the
 * settings. Both constructors run DataModuleCreate, which sets defaults and then lets the files in
 * the data folder replace them; without a data folder no file is read or written and the built-in
 * values stand.
 */
#include "engine/pDM_Common.h"

#include "resources/DefaultWhoisTable.h"
#include "engine/UpdateInfo.h"
#include "resources/MakerInfo.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kDefaultThreadCount = 10;

} // namespace

TDM_Common::TDM_Common(QObject *parent) : QObject(parent)
{
    DataModuleCreate();
}

TDM_Common::TDM_Common(const QString &dataFolder, QObject *parent)
    : QObject(parent), dataFolder_(dataFolder)
{
    DataModuleCreate();
}

TDM_Common::~TDM_Common() = default;

QString TDM_Common::WhoisIniPath() const
{
    // An empty path tells the loaders to leave files alone.
    return dataFolder_.isEmpty() ? QString() : dataFolder_ + QStringLiteral("/whois.ini");
}

QString TDM_Common::SettingsPath() const
{
    return dataFolder_.isEmpty() ? QString() : dataFolder_ + QStringLiteral("/domscout.ini");
}

void TDM_Common::DataModuleCreate()
{
    // Made before the table is loaded, which may write whois.ini there.
    if (!dataFolder_.isEmpty())
        QDir().mkpath(dataFolder_);
    LoadWhoisTable();
    RedirectAddresses.clear();
    UpdateAddress = kUpdateInfoAddress;
    UpdatePublicKey = kDefaultUpdatePublicKey;
    // Comes after the defaults above, because LoadSettings falls back on the current values of the
    // update address and key.
    LoadSettings();
    Stopping = false;
}

void TDM_Common::LoadWhoisTable()
{
    const QString path = WhoisIniPath();
    if (path.isEmpty()) {
        WhoisTable = TIniFile::Parse(deWhois());
        return;
    }
    // Only a missing file is written, so an edited whois.ini keeps its changes.
    if (!QFileInfo::exists(path)) {
        try {
            WriteFileAtomically(path, deWhois());
        } catch (const std::exception &) {
            // A read-only data folder: the checks use the built-in table.
            WhoisTable = TIniFile::Parse(deWhois());
            return;
        }
    }
    std::string bytes;
    ReadWholeFile(path, bytes); // a file that cannot be read gives an empty table
    WhoisTable = TIniFile::Parse(bytes);
}

void TDM_Common::LoadSettings()
{
    // The file is read once; a missing one leaves the record as it is.
    const QString path = SettingsPath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        std::string bytes;
        ReadWholeFile(path, bytes); // an unreadable file gives the defaults
        const TIniFile file = TIniFile::Parse(bytes);
        IniOptions.Load(file);
        WebWhoisHost = file.ReadString("Net", "WebWhoisHost", "");
        UpdateAddress = file.ReadString("Update", "InformationAddress", UpdateAddress);
        UpdatePublicKey = file.ReadString("Update", "PublicKey", UpdatePublicKey);
    }
    // A stored 0 stays in IniOptions; only the working copy gets 10.
    WorkOptions = IniOptions;
    if (WorkOptions.ThreadCount == 0)
        WorkOptions.ThreadCount = kDefaultThreadCount;
}

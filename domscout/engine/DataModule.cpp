/*
 * Loads the whois table, the RDAP bootstrap and the settings at construction, and later copies the
 * working settings into a run's configuration. Both constructors go through the same sequence, in
 * which an empty data folder path means working without files. The options are held twice, as
 * loaded and as a working copy, and runs are fed from the working copy.
 */
#include "engine/DataModule.h"

#include "engine/RdapBootstrapFile.h"
#include "resources/DefaultWhoisTable.h"
#include "settings/AtomicFile.h"
#include "zone/ZoneSet.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

TDM_Common::TDM_Common(QObject *parent) : QObject(parent)
{
    DataModuleCreate();
}

TDM_Common::TDM_Common(const QString &dataFolder, QObject *parent) : QObject(parent), dataFolder_(dataFolder)
{
    DataModuleCreate();
}

TDM_Common::~TDM_Common() = default;

QString TDM_Common::WhoisIniPath() const
{
    return dataFolder_.isEmpty() ? QString() : dataFolder_ + QStringLiteral("/whois.ini");
}

QString TDM_Common::SettingsPath() const
{
    return dataFolder_.isEmpty() ? QString() : dataFolder_ + QStringLiteral("/domscout.ini");
}

void TDM_Common::DataModuleCreate()
{
    // Has to come before LoadWhoisTable, which may write whois.ini into this folder.
    if (!dataFolder_.isEmpty())
        QDir().mkpath(dataFolder_);
    LoadWhoisTable();
    // Without a folder the member keeps the BuiltIn() value it was initialised with.
    if (!dataFolder_.isEmpty())
        rdapBootstrap_ = LoadRdapBootstrap(dataFolder_);
    LoadSettings();
}

void TDM_Common::LoadWhoisTable()
{
    const QString path = WhoisIniPath();
    if (path.isEmpty()) {
        whoisTable_ = TIniFile::Parse(deWhois());
        return;
    }
    // Only a missing file is written, so a user's edits to an existing one survive the next start.
    if (!QFileInfo::exists(path)) {
        try {
            WriteFileAtomically(path, deWhois());
        } catch (const std::exception &) {
            // A read-only data folder: the checks use the built-in table.
            whoisTable_ = TIniFile::Parse(deWhois());
            return;
        }
    }
    std::string bytes;
    ReadWholeFile(path, bytes); // a file that cannot be read gives an empty table
    whoisTable_ = TIniFile::Parse(bytes);
}

void TDM_Common::LoadSettings()
{
    // The file is read once; a missing one leaves the record as it is.
    if (const QString path = SettingsPath(); !path.isEmpty())
        iniOptions_.Load(path);
    workOptions_ = iniOptions_;
    // The default goes into the working copy alone; iniOptions_ keeps the 0 that was stored.
    if (workOptions_.ThreadCount == 0)
        workOptions_.ThreadCount = RunDefaults::kWorkers;
}

void TDM_Common::SetOptions(const TIniOptions &options)
{
    iniOptions_ = options;
    workOptions_ = options;
}

bool TDM_Common::TakePasswordLostNotice()
{
    // Cleared in both copies, so a second call returns false.
    const bool lost = workOptions_.PasswordLost;
    workOptions_.PasswordLost = false;
    iniOptions_.PasswordLost = false;
    return lost;
}

void TDM_Common::ApplySettings(RunConfig &config) const
{
    // Fields of `config` not assigned here keep the caller's values.
    config.workers = workOptions_.ThreadCount;
    config.fastDns = workOptions_.FastCheck;
    config.proxy = {workOptions_.SocketEnabled, workOptions_.SocketIP, workOptions_.SocketPort, workOptions_.SocketUser,
        workOptions_.SocketPw};
    config.webWhoisHost = workOptions_.WebWhoisHost;
    config.caFile = workOptions_.CaFile;
    config.maxTries = workOptions_.MaxTries;
    config.retryBaseDelayMs = workOptions_.RetryDelayMs;
    config.downBoundSeconds = workOptions_.DownBoundSeconds;
    // A shorter whole exchange shortens the waits within it too.
    config.whoisQueryTimeoutMs = workOptions_.WhoisTimeoutMs;
    // A whole-exchange limit below both defaults becomes the connect and idle limit as well; a
    // larger one leaves those two at their defaults.
    config.whoisConnectTimeoutMs = std::min(RunDefaults::kWhoisConnectTimeoutMs, workOptions_.WhoisTimeoutMs);
    config.whoisIdleTimeoutMs = std::min(RunDefaults::kWhoisIdleTimeoutMs, workOptions_.WhoisTimeoutMs);
    config.webTimeoutMs = workOptions_.WebTimeoutMs;
    config.zonePrefilter = workOptions_.ZonePrefilter;
    config.zoneMaxAgeDays = workOptions_.ZoneMaxAgeDays;
    config.zoneFolder = ZoneFolderOf(dataFolder_);
}

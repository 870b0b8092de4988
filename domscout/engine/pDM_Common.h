#pragma once

#include "checkers/DnsCheck.h"
#include "engine/CandidateSource.h"
#include "engine/ResultStore.h"
#include "engine/RunConfig.h"
#include "settings/IniFile.h"
#include "settings/pUnit_INI.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The data module shared by the whole program: the settings and the whois
// table (read once at creation), the rule lists that the editors fill, and
// the two parts of a run: the candidate source and the result store.
class TDM_Common : public QObject {
    Q_OBJECT

public:
    // A data module without files: the built-in whois table from memory and
    // the settings of a missing settings file.
    explicit TDM_Common(QObject *parent = nullptr);
    // The creation sequence over the data folder: writes the built-in
    // whois.ini there when it is missing, loads it and loads domscout.ini.
    explicit TDM_Common(const QString &dataFolder, QObject *parent = nullptr);
    ~TDM_Common() override;

    QString WhoisIniPath() const;
    QString SettingsPath() const;

    TCandidateSource &Source() { return source_; }
    TResultStore &Results() { return results_; }
    const TResultStore &Results() const { return results_; }
    // Complete after creation, never changed: read by many workers at once.
    const TIniFile &WhoisTable() const { return whoisTable_; }

    // The settings a run takes from here (workers, fast check, proxy, web
    // whois host) copied into `config`.
    void ApplySettings(RunConfig &config) const;

    // The DNS lookups of the fast check; tests script it.
    std::shared_ptr<TResolver> Resolver = std::make_shared<TSystemResolver>();

    // The rule lists that the editors fill; they last as long as the program.
    std::vector<std::string> WordList;
    std::vector<std::string> Extensions;
    std::string CustomChars;

    // Where the update information lies, and the key it must be signed with;
    // [Update] InformationAddress and PublicKey of the settings file replace
    // them when present (a mirror, or tests). Never written.
    std::string UpdateAddress;
    std::string UpdatePublicKey;
    // The settings as stored, and the working copy that the rest of the
    // program reads (a stored thread count of 0 reads as the default there).
    TIniOptions IniOptions;
    TIniOptions WorkOptions;
    // Replaces the web whois report host ("host" or "host:port") when the
    // settings file names one under [Net] WebWhoisHost; never written.
    std::string WebWhoisHost;

private:
    void DataModuleCreate();
    void LoadWhoisTable();
    void LoadSettings();

    QString dataFolder_;
    TIniFile whoisTable_;
    TCandidateSource source_;
    TResultStore results_;
};

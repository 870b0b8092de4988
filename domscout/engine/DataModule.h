#pragma once

#include "checkers/DnsCheck.h"
#include "checkers/RdapBootstrap.h"
#include "engine/CandidateSource.h"
#include "engine/ResultStore.h"
#include "engine/RunConfig.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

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

    // Which RDAP services answer for which extensions: the data folder's
    // dns.json when newer than the built-in copy. Tests put their own.
    const TRdapBootstrap &RdapBootstrap() const { return rdapBootstrap_; }
    void SetRdapBootstrap(TRdapBootstrap bootstrap) { rdapBootstrap_ = std::move(bootstrap); }
    QString DataFolderPath() const { return dataFolder_; }

    // The DNS lookups of the fast check; tests script it.
    std::shared_ptr<TResolver> Resolver() const { return resolver_; }
    void SetResolver(std::shared_ptr<TResolver> resolver) { resolver_ = std::move(resolver); }

    // The rule lists that the editors fill; they last as long as the program.
    const std::vector<std::string> &WordList() const { return wordList_; }
    void SetWordList(std::vector<std::string> words) { wordList_ = std::move(words); }
    const std::vector<std::string> &Extensions() const { return extensions_; }
    void SetExtensions(std::vector<std::string> extensions) { extensions_ = std::move(extensions); }
    const std::string &CustomChars() const { return customChars_; }
    void SetCustomChars(std::string chars) { customChars_ = std::move(chars); }

    // The settings as stored, and the working copy that the rest of the
    // program reads (a stored thread count of 0 reads as the default there).
    const TIniOptions &IniOptions() const { return iniOptions_; }
    const TIniOptions &WorkOptions() const { return workOptions_; }
    // The options the user confirmed: stored copy and working copy both.
    void SetOptions(const TIniOptions &options);
    // True once when the stored proxy password could not be opened any more.
    bool TakePasswordLostNotice();

private:
    void DataModuleCreate();
    void LoadWhoisTable();
    void LoadSettings();

    QString dataFolder_;
    TIniFile whoisTable_;
    TRdapBootstrap rdapBootstrap_ = TRdapBootstrap::BuiltIn();
    std::shared_ptr<TResolver> resolver_ = std::make_shared<TSystemResolver>();
    std::vector<std::string> wordList_;
    std::vector<std::string> extensions_;
    std::string customChars_;
    TIniOptions iniOptions_;
    TIniOptions workOptions_;
    TCandidateSource source_;
    TResultStore results_;
};

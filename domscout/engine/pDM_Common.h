#pragma once

#include "checkers/DnsCheck.h"
#include "engine/DrawnNames.h"
#include "engine/ResultListModel.h"
#include "settings/IniFile.h"
#include "settings/pUnit_INI.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The data module shared by the whole program: the search rules, the run
// state, the candidate source and the working copy of the settings. It lives
// on the main thread; workers reach it only through their synchronised steps.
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

    // Hands out the next base label of the run into Name. False when the run
    // has no more names (Name then means nothing). Runs under SourceLock.
    bool GetNextName(std::string &Name);

    // Files one result (main thread, under ResultLock): free names into
    // FreeList, the others counted and, unless HideTakenNames, put into
    // TakenList; the captions follow through the signals below.
    void AddCheckResult(const std::string &DomainName, const std::string &StatusText, double ExpiryDate,
                        int LabelLength);

    // Empties both lists and counters and resets the captions (run start).
    void ResetResults();

    TResultListModel FreeList{TResultListModel::Kind::Free};
    TResultListModel TakenList{TResultListModel::Kind::Taken};
    // Keeps taken names out of TakenList (the check box on that list).
    bool HideTakenNames = true;
    // The DNS lookups of the fast check; tests script it.
    std::shared_ptr<TResolver> Resolver = std::make_shared<TSystemResolver>();

    std::mutex ResultLock;
    std::mutex SourceLock;
    TDrawnNames DrawnNames;
    std::vector<std::string> Dictionary;
    std::vector<std::string> WordList;
    // Read by many workers at once: complete after creation, never changed.
    TIniFile WhoisTable;
    std::vector<std::string> RedirectAddresses;
    std::vector<std::string> Extensions;

    // Search rules.
    uint8_t SearchMode = 0;   // 0 random, 1 sequential, 2 dictionary, 3 list
    uint8_t Alphabet = 0;     // 0 digits, 1 letters, 2 digits and letters, 3 custom
    int32_t CharKind = 0;     // 0 letters, 1 digits, 2 letters and digits, 3 custom
    int32_t NameLength = 5;
    int32_t RepeatCount = 0;
    std::string Prefix;
    std::string Suffix;
    std::string CustomChars;

    // Run state.
    int32_t Position = 0;
    int32_t FreeCount = 0;
    int32_t TakenCount = 0;
    // Candidate labels that could not be queried (see IsQueryableLabel).
    int64_t SkippedCount = 0;

    // Where the update information lies, and the key it must be signed with;
    // [Update] InformationAddress and PublicKey of the settings file replace
    // them when present (a mirror, or tests). Never written.
    std::string UpdateAddress;
    std::string UpdatePublicKey;
    // The settings as stored, and the working copy that the rest of the
    // program reads (a stored thread count of 0 reads as 10 there).
    TIniOptions IniOptions;
    TIniOptions WorkOptions;
    // Replaces the web whois report host ("host" or "host:port") when the
    // settings file names one under [Net] WebWhoisHost; never written.
    std::string WebWhoisHost;
    int32_t RunningThreads = 0;
    bool Stopping = false;

signals:
    void StatusCaptionChanged(const QString &caption);
    void FreeTabCaptionChanged(const QString &caption);
    void TakenTabCaptionChanged(const QString &caption);
    void TrayHintChanged(const QString &hint);

private:
    void DataModuleCreate();
    void LoadWhoisTable();
    void LoadSettings();

    QString dataFolder_;

    bool NextRandomName(std::string &Name);
    bool NextSequentialName(std::string &Name);
    bool NextListName(const std::vector<std::string> &list, std::string &Name);
    std::string RepeatBody(const std::string &body) const;
};

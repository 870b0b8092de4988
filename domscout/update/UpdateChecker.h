#pragma once

#include "engine/MainThreadDispatcher.h"
#include "resources/MakerInfo.h"
#include "update/UpdateInfo.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Checks for a newer version in the background and, once the user agrees,
// downloads its files into a staging folder, verifies every one against the
// signed information file and only then replaces them, all or none. Its
// signals come on the main thread.
//
// The information address and the key it must be signed with are built in;
// nothing the program reads (settings, data folder, environment) changes
// them. Only code can: the tests point a checker at their own server.
class TWebClient;

class TUpdateChecker : public QObject {
    Q_OBJECT

public:
    explicit TUpdateChecker(QObject *parent = nullptr);
    ~TUpdateChecker() override;

    void SetInformationAddress(const std::string &address) { address_ = address; }
    void SetPublicKey(const std::string &publicKeyBase64) { publicKey_ = publicKeyBase64; }
    const std::string &InformationAddress() const { return address_; }
    const std::string &PublicKey() const { return publicKey_; }
    void SetVersion(const std::string &version) { version_ = version; }
    void SetDownloadFolder(const QString &folder) { downloadFolder_ = folder; }
    // Whether this copy replaces its own files: a portable copy does; one
    // installed from a package leaves that to the package manager, and its
    // checks only tell of a newer version. Off until set.
    void SetInstallsUpdates(bool installs) { installsUpdates_ = installs; }
    bool InstallsUpdates() const { return installsUpdates_; }

    // Starts a check without waiting (unless one runs); it ends in one of
    // NewVersionFound, UpToDate or CheckFailed.
    void CheckUpdate();
    // True when a check that has completed knows of a newer version.
    bool NewerVersionKnown() const { return newer_.has_value(); }
    // Downloads the files of the newer version found (after the user agreed);
    // nothing when this copy does not install updates.
    void Download();
    bool Busy() const { return busy_; }

signals:
    void NewVersionFound(const QString &version);
    void UpToDate();
    // The check could not be made (no answer, an error status, a bad signature).
    void CheckFailed(const QString &reason);
    void DownloadProgress(int filesDone, int filesTotal);
    // `ok`: every file was replaced. Otherwise none was, and `problem` names
    // the file and the reason.
    void DownloadFinished(bool ok, const QString &problem);

private:
    // Runs `work` on the background thread; what it returns then runs on the
    // main thread, after the checker is no longer busy.
    void RunInBackground(std::function<std::function<void()>()> work);
    void Join();
    // Fetches one address; closing the checker cuts the transfer. On failure
    // `body` holds the reason.
    bool Fetch(const std::string &address, size_t limit, std::string &body);

    std::string address_ = kUpdateInfoAddress;
    std::string version_;
    std::string publicKey_ = kDefaultUpdatePublicKey;
    bool installsUpdates_ = false;
    QString downloadFolder_;
    std::optional<TUpdateInfo> newer_; // main thread only
    std::atomic<bool> busy_{false};
    std::atomic<bool> closing_{false};
    std::mutex clientLock_;
    TWebClient *activeClient_ = nullptr;
    std::thread worker_;
    TMainThreadDispatcher dispatcher_;
};

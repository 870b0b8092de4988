/*
 * Finds out whether a newer version exists and fetches its files, keeping network work off the
 * main thread. CheckUpdate and Download each hand a job to RunInBackground; the job returns a
 * closure that the dispatcher runs on the main thread, where the signals are emitted. A check must
 * have stored `newer_` before Download does anything. One worker thread serves both, guarded by
 * `busy_`, and the client in use is shared with the destructor under `clientLock_`.
 */
#include "update/UpdateChecker.h"

#include "checkers/WebClient.h"
#include "update/UpdateStaging.h"

#include <QDir>

namespace {

void PrepareClient(TWebClient &client)
{
    client.Headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
    client.UserAgent = "domscout-update";
    client.TimeoutMs = 40000;
}

// Caps on what is held in memory: 1 MiB for the information text and 256 MiB for each downloaded
// file.
constexpr size_t kMaxInformationBytes = 1024 * 1024;
constexpr size_t kMaxFileBytes = 256u * 1024 * 1024;

} // namespace

TUpdateChecker::TUpdateChecker(QObject *parent) : QObject(parent)
{
}

TUpdateChecker::~TUpdateChecker()
{
    // Set before the lock is taken: a Fetch that gets the lock later sees it and gives up, and one
    // that registered its client earlier is disconnected here. Join then keeps the members alive
    // until the worker has ended.
    closing_ = true;
    {
        std::lock_guard guard(clientLock_);
        if (activeClient_)
            activeClient_->Disconnect();
    }
    dispatcher_.Close();
    Join();
}

bool TUpdateChecker::Fetch(const std::string &address, size_t limit, std::string &body)
{
    TWebClient client;
    PrepareClient(client);
    client.MaxBodyBytes = limit;
    {
        std::lock_guard guard(clientLock_);
        if (closing_)
            return false;
        activeClient_ = &client;
    }
    const bool ok = client.Get(address, body);
    if (!ok)
        body = client.ErrorText();
    // The client lives on this stack frame, so the pointer is cleared under the lock before it
    // goes away; otherwise the destructor could reach a dead object.
    std::lock_guard guard(clientLock_);
    activeClient_ = nullptr;
    return ok;
}

void TUpdateChecker::Join()
{
    if (worker_.joinable())
        worker_.join();
}

void TUpdateChecker::RunInBackground(std::function<std::function<void()>()> work)
{
    // Assigning to a joinable std::thread ends the program, so the previous worker is joined
    // first. Callers check `busy_` beforehand, so that worker has already handed over its
    // completion and the wait is short.
    Join();
    busy_ = true;
    worker_ = std::thread([this, work = std::move(work)] {
        std::function<void()> completion = work();
        dispatcher_.Post([this, completion = std::move(completion)] {
            // Cleared before the completion runs, so a slot of NewVersionFound may call Download
            // at once.
            busy_ = false;
            if (completion)
                completion();
        });
    });
}

void TUpdateChecker::CheckUpdate()
{
    if (busy_)
        return;
    if (address_.empty()) {
        emit CheckFailed(QStringLiteral("no update address"));
        return;
    }
    // Address, version and key are copied into the job, so a setter called meanwhile does not race
    // with the worker.
    RunInBackground([this, address = address_, version = version_, key = publicKey_]() -> std::function<void()> {
        std::string text;
        if (!Fetch(address, kMaxInformationBytes, text))
            return [this, reason = QString::fromStdString(text)] { emit CheckFailed(reason); };
        std::optional<TUpdateInfo> info = ParseSignedUpdateInfo(text, key);
        if (!info)
            return [this] { emit CheckFailed(QStringLiteral("bad signature")); };
        // An equal version also counts as up to date.
        if (CompareVersions(info->version, version) <= 0)
            return [this] { emit UpToDate(); };
        return [this, found = std::move(*info)] {
            newer_ = found;
            emit NewVersionFound(QString::fromStdString(found.version));
        };
    });
}

void TUpdateChecker::Download()
{
    if (!newer_ || busy_ || !installsUpdates_)
        return;
    RunInBackground([this, info = *newer_, folder = downloadFolder_]() -> std::function<void()> {
        const auto failed = [this](const std::string &file, const std::string &reason) {
            return [this, problem = QString::fromStdString(file.empty() ? reason : file + ": " + reason)] {
                emit DownloadFinished(false, problem);
            };
        };
        try {
            TUpdateStaging staging(folder);
            const int total = static_cast<int>(info.files.size());
            int done = 0;
            for (const TUpdateInfo::File &file : info.files) {
                std::string bytes;
                if (!Fetch(file.address, kMaxFileBytes, bytes))
                    return failed(file.name, bytes);
                // Checked before the file is staged. If the second of three files fails, the
                // return destroys `staging` without a Commit and no installed file has been
                // touched.
                if (Sha256Hex(bytes) != file.sha256)
                    return failed(file.name, "checksum does not match");
                staging.Add(file.name, bytes);
                ++done;
                dispatcher_.Post([this, done, total] { emit DownloadProgress(done, total); });
            }
            staging.Commit();
        } catch (const std::exception &error) {
            return failed("", error.what());
        }
        return [this] { emit DownloadFinished(true, QString()); };
    });
}

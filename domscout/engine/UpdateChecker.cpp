/*
 * Looks for a newer program version and downloads its files on one worker thread. CheckUpdate and
 * Download each hand a job to RunInBackground; the job fetches and verifies, then returns a
 * closure that the dispatcher runs, where newer_ is set and the closing signals are emitted. busy_
 * keeps a second job from starting until that closure is due. clientLock_, activeClient_ and
 * closing_ let the destructor cut a transfer short.
 */
#include "engine/UpdateChecker.h"

#include "checkers/WebClient.h"
#include "settings/AtomicFile.h"

#include <QDir>

namespace {

void PrepareClient(TWebClient &client)
{
    client.Headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
    client.UserAgent = "domscout-update";
    client.TimeoutMs = 40000;
}

constexpr size_t kMaxInformationBytes = 1024 * 1024;
constexpr size_t kMaxFileBytes = 256u * 1024 * 1024;

} // namespace

TUpdateChecker::TUpdateChecker(QObject *parent) : QObject(parent)
{
}

TUpdateChecker::~TUpdateChecker()
{
    // Set before the lock is taken: a Fetch that gets the lock later sees it and gives up, and one
    // that got it earlier has registered its client, which is disconnected below.
    closing_ = true;
    {
        std::lock_guard guard(clientLock_);
        if (activeClient_)
            activeClient_->Disconnect();
    }
    dispatcher_.Close();
    // The worker uses this object, and destroying a joinable std::thread would end the program.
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
    // The last thread has done its work but may still be joinable, and assigning over it would
    // call std::terminate.
    Join();
    busy_ = true;
    worker_ = std::thread([this, work = std::move(work)] {
        std::function<void()> completion = work();
        dispatcher_.Post([this, completion = std::move(completion)] {
            // Cleared before the completion, so a slot called directly by its signal can start the
            // next job.
            busy_ = false;
            if (completion)
                completion();
        });
    });
}

bool TUpdateChecker::CheckUpdate()
{
    // Tells only whether an earlier check found something; what this check finds arrives by
    // signal.
    const bool known = newer_.has_value();
    if (busy_ || address_.empty())
        return known;
    RunInBackground([this, address = address_, version = version_, key = publicKey_]() -> std::function<void()> {
        std::string text;
        if (!Fetch(address, kMaxInformationBytes, text))
            return {};
        std::optional<TUpdateInfo> info = ParseSignedUpdateInfo(text, key);
        if (!info || CompareVersions(info->version, version) <= 0)
            return {};
        return [this, found = std::move(*info)] {
            newer_ = found;
            emit NewVersionFound(QString::fromStdString(found.version));
        };
    });
    return known;
}

void TUpdateChecker::Download()
{
    if (!newer_ || busy_)
        return;
    RunInBackground([this, info = *newer_, folder = downloadFolder_]() -> std::function<void()> {
        int done = 0;
        bool allFiles = true;
        for (const TUpdateInfo::File &file : info.files) {
            std::string bytes;
            // Only a file that matches the signed checksum is kept.
            if (!Fetch(file.address, kMaxFileBytes, bytes) || Sha256Hex(bytes) != file.sha256) {
                allFiles = false;
                continue;
            }
            const QString path = QDir(folder).filePath(QString::fromStdString(file.name));
            try {
                WriteFileAtomically(path, bytes, 0755);
            } catch (const std::exception &) {
                allFiles = false;
                continue;
            }
            // Counts the kept files only: if one of three fails, progress ends at 2 of 3 and
            // DownloadFinished carries false.
            ++done;
            dispatcher_.Post([this, path, done, total = static_cast<int>(info.files.size())] {
                emit DownloadProgress(done, total);
                emit FileDone(path);
            });
        }
        return [this, allFiles] { emit DownloadFinished(allFiles); };
    });
}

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
    client.MaxBodyBytes = 256u * 1024 * 1024;
}

} // namespace

TUpdateChecker::TUpdateChecker(QObject *parent) : QObject(parent)
{
}

TUpdateChecker::~TUpdateChecker()
{
    closing_ = true;
    dispatcher_.Close();
    Join();
}

void TUpdateChecker::Join()
{
    if (worker_.joinable())
        worker_.join();
}

void TUpdateChecker::RunInBackground(std::function<std::function<void()>()> work)
{
    Join();
    busy_ = true;
    worker_ = std::thread([this, work = std::move(work)] {
        std::function<void()> completion = work();
        dispatcher_.Post([this, completion = std::move(completion)] {
            busy_ = false;
            if (completion)
                completion();
        });
    });
}

bool TUpdateChecker::CheckUpdate()
{
    const bool known = newer_.has_value();
    if (busy_ || address_.empty())
        return known;
    RunInBackground([this, address = address_, version = version_, key = publicKey_]() -> std::function<void()> {
        TWebClient client;
        PrepareClient(client);
        client.MaxBodyBytes = 1024 * 1024;
        std::string text;
        if (closing_ || !client.Get(address, text))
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
            TWebClient client;
            PrepareClient(client);
            std::string bytes;
            // Only a file that matches the signed checksum is kept.
            if (closing_ || !client.Get(file.address, bytes) || Sha256Hex(bytes) != file.sha256) {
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
            ++done;
            dispatcher_.Post([this, path, done, total = static_cast<int>(info.files.size())] {
                emit DownloadProgress(done, total);
                emit FileDone(path);
            });
        }
        return [this, allFiles] { emit DownloadFinished(allFiles); };
    });
}

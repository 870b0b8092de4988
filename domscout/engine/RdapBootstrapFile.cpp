/*
 * Keeps a stored RDAP bootstrap and picks between it and the built-in copy by publication. Loading
 * touches only the disk; refreshing downloads, compares the result with what loading would return,
 * then rewrites the file or renews its modification time, which decides when the next download is
 * due. The refresher does this once, on a thread with its own client.
 */
#include "engine/RdapBootstrapFile.h"

#include "checkers/WebClient.h"
#include "settings/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 kRefreshAfterSeconds = 7 * 24 * 3600;
constexpr qint64 kMostBytes = 4 * 1024 * 1024;

QString FilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("dns.json"));
}

std::optional<TRdapBootstrap> ReadFile(const QString &path)
{
    QFile file(path);
    // A missing file has size 0 and is turned away by open; an oversized one is never read into
    // memory.
    if (file.size() > kMostBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return TRdapBootstrap::Parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace

TRdapBootstrap LoadRdapBootstrap(const QString &dataFolder)
{
    const std::optional<TRdapBootstrap> stored = ReadFile(FilePath(dataFolder));
    // On equal publications the built-in copy wins.
    if (stored && stored->Publication() > TRdapBootstrap::BuiltIn().Publication())
        return *stored;
    return TRdapBootstrap::BuiltIn();
}

BootstrapRefresh RefreshRdapBootstrap(const QString &dataFolder, const std::string &address, TWebClient &client)
{
    const QString path = FilePath(dataFolder);
    const QFileInfo info(path);
    // At six days, 518400 is below 604800 seconds, so nothing is fetched. A modification time in
    // the future also counts as not due.
    if (info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) < kRefreshAfterSeconds)
        return BootstrapRefresh::NotDue;

    client.MaxBodyBytes = kMostBytes;
    std::string body;
    const bool fetched = client.Get(address, body);
    const std::optional<TRdapBootstrap> fresh = fetched ? TRdapBootstrap::Parse(body) : std::optional<TRdapBootstrap>();
    const TRdapBootstrap inUse = LoadRdapBootstrap(dataFolder);
    // An equal publication is written too, which renews the file's time.
    if (fresh && fresh->Publication() >= inUse.Publication()) {
        try {
            WriteFileAtomically(path, body);
            return BootstrapRefresh::Replaced;
        } catch (const std::exception &) {
            return BootstrapRefresh::Failed;
        }
    }
    // Keep what is there and renew its time, so the next try is a week
    // away; with nothing there, the copy in use marks the time.
    if (info.exists()) {
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
    } else {
        try {
            WriteFileAtomically(path, TRdapBootstrap::BuiltInText());
        } catch (const std::exception &) {
        }
    }
    return fresh ? BootstrapRefresh::KeptOlder : BootstrapRefresh::Failed;
}

TRdapBootstrapRefresher::~TRdapBootstrapRefresher()
{
    // Disconnecting first keeps the join from waiting out a slow transfer; the join must finish
    // before client_ is destroyed, since the thread uses it.
    if (client_)
        client_->Disconnect();
    if (worker_.joinable())
        worker_.join();
}

void TRdapBootstrapRefresher::Start(const QString &dataFolder, const TWebClient::ProxySettings &proxy)
{
    // A finished thread stays joinable until joined, so a second Start does nothing.
    if (worker_.joinable() || dataFolder.isEmpty())
        return;
    client_ = std::make_unique<TWebClient>();
    client_->Proxy = proxy;
    client_->TimeoutMs = 30000;
    client_->MaxRedirects = 3;
    client_->UserAgent = "domscout";
    worker_ = std::thread([this, dataFolder] { RefreshRdapBootstrap(dataFolder, kRdapBootstrapAddress, *client_); });
}

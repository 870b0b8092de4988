/*
 * Checks the table that maps a domain ending to the base address of its RDAP server. One copy is
 * built in, another may lie in the data folder as dns.json, and the one with the later publication
 * time is used. A refresh downloads a new file when the old one is over a week old and replaces it
 * only if the download parses and is newer. The tests use temporary folders and a local fake
 * server, and move the file's modification time back to make a refresh due.
 */
#include "FakeServers.h"
#include "engine/RdapBootstrapFile.h"
#include "settings/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test splits this text at single blanks, so the blank at the end of the first literal must
// stay: without it "us" and "fr" would join into one ending.
const char kOurExtensions[]
    = "com net org edu info biz name tw eu it cn mobi cc asia pro hk me uk au aero ws nu ca nz us "
      "fr tv ch be se ie ae ru";

// Builds the smallest document that parses: one service whose two endings, info and mobi, share
// one base address.
std::string Bootstrap(const std::string &publication, const std::string &infoBase)
{
    return R"({"version":"1.0","publication":")" + publication + R"(","services":[[["info","mobi"],[")" + infoBase
        + R"("]]]})";
}

// A file that cannot be opened reads as an empty string, which then differs from the expected
// contents and fails the comparison.
std::string ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

TEST(RdapBootstrap, TheBuiltInCopyServesSeventeenOfOurExtensionsOverHttps)
{
    const TRdapBootstrap &builtIn = TRdapBootstrap::BuiltIn();
    EXPECT_EQ(builtIn.Publication(), "2026-07-23T02:00:03Z");
    int served = 0;
    for (const QString &ext : QString::fromLatin1(kOurExtensions).split(QLatin1Char(' '))) {
        const std::string base = builtIn.BaseOf(ext.toStdString());
        // An ending without an RDAP server gives an empty base. Of the 33 endings 16 are skipped
        // here and 17 are counted.
        if (base.empty())
            continue;
        ++served;
        EXPECT_TRUE(base.starts_with("https://")) << base;
    }
    EXPECT_EQ(served, 17);
    EXPECT_EQ(builtIn.BaseOf("INFO"), "https://rdap.identitydigital.services/rdap/");
    EXPECT_EQ(builtIn.BaseOf("cn"), "");
}

TEST(RdapBootstrap, BrokenFilesDoNotParse)
{
    // The rows fail for different reasons: no text, an array at the top, a cut object, an empty
    // services list, no publication, a number in place of an address, and an address over plain
    // HTTP.
    for (const std::string text : {"", "[]", "{", R"({"publication":"2027-01-01T00:00:00Z","services":[]})",
             R"({"services":[[["info"],["https://x/"]]]})", R"({"publication":"2027","services":[[["info"],[7]]]})",
             R"({"publication":"2027","services":[[["info"],["http://plain.example/"]]]})"})
        EXPECT_FALSE(TRdapBootstrap::Parse(text)) << text;
    EXPECT_TRUE(TRdapBootstrap::Parse(Bootstrap("2027-01-01T00:00:00Z", "https://r.example/")));
}

TEST(RdapBootstrap, ADataFolderCopyCountsOnlyWhenNewer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dns.json"));
    EXPECT_EQ(LoadRdapBootstrap(dir.path()).Publication(), "2026-07-23T02:00:03Z"); // none there
    WriteFileAtomically(path, Bootstrap("2025-01-01T00:00:00Z", "https://old.example/"));
    EXPECT_EQ(LoadRdapBootstrap(dir.path()).BaseOf("info"), "https://rdap.identitydigital.services/rdap/");
    WriteFileAtomically(path, Bootstrap("2027-01-01T00:00:00Z", "https://new.example/"));
    EXPECT_EQ(LoadRdapBootstrap(dir.path()).BaseOf("mobi"), "https://new.example/");
    WriteFileAtomically(path, "{ broken");
    EXPECT_EQ(LoadRdapBootstrap(dir.path()).Publication(), "2026-07-23T02:00:03Z");
}

TEST(RdapBootstrap, ARefreshKeepsTheOldFileUnlessTheNewOneParsesAndAsksOnceAWeek)
{
    std::string served;
    // The handler holds served by reference, so each case below changes the reply by assigning to
    // it.
    FakeHttpServer iana([&](const FakeHttpServer::Request &) {
        FakeHttpServer::Response response;
        response.body = served;
        return response;
    });
    const std::string address = "http://" + iana.Address() + "/rdap/dns.json";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dns.json"));
    const std::string current = Bootstrap("2027-01-01T00:00:00Z", "https://current.example/");
    WriteFileAtomically(path, current);
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-8);
    // Eight days back is past the one-week limit. Qt can set a file's time only while the file is
    // open. A failed ASSERT_TRUE leaves just this lambda, so the test itself would run on.
    const auto age = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(weekAgo, QFileDevice::FileModificationTime));
    };
    TWebClient client;

    // Fresh: nothing is asked.
    EXPECT_EQ(RefreshRdapBootstrap(dir.path(), address, client), BootstrapRefresh::NotDue);
    EXPECT_TRUE(iana.Requests().empty());

    struct Case {
        const char *what;
        std::string body;
        BootstrapRefresh result;
        std::string kept;
    };
    // The order matters, as each case starts from the file the one before it left. The "older"
    // body is newer than the built-in copy but older than the file dated 2027, so it shows that
    // the comparison is made with the file in place.
    const Case cases[] = {
        {"broken", "{\"publication\": \"2028-", BootstrapRefresh::Failed, current},
        {"older", Bootstrap("2026-12-01T00:00:00Z", "https://older.example/"), BootstrapRefresh::KeptOlder, current},
        {"newer", Bootstrap("2028-01-01T00:00:00Z", "https://newer.example/"), BootstrapRefresh::Replaced,
            Bootstrap("2028-01-01T00:00:00Z", "https://newer.example/")},
    };
    for (const Case &c : cases) {
        // The refresh before this one renewed the file's time, so without ageing it again the
        // result would be NotDue.
        age();
        served = c.body;
        EXPECT_EQ(RefreshRdapBootstrap(dir.path(), address, client), c.result) << c.what;
        EXPECT_EQ(ReadAll(path), c.kept) << c.what;
        // Asked or not, the next try is a week away.
        EXPECT_EQ(RefreshRdapBootstrap(dir.path(), address, client), BootstrapRefresh::NotDue) << c.what;
    }
    // Three requests for seven calls: the four that returned NotDue did not reach the server.
    EXPECT_EQ(iana.Requests().size(), 3u);
    EXPECT_EQ(LoadRdapBootstrap(dir.path()).BaseOf("info"), "https://newer.example/");

    // Nothing there and no answer: the built-in copy marks the time.
    QTemporaryDir empty;
    iana.Stop();
    EXPECT_EQ(RefreshRdapBootstrap(empty.path(), address, client), BootstrapRefresh::Failed);
    // Although the refresh failed, it left a complete copy in the empty folder, and the fresh time
    // of that file is what makes the next call NotDue.
    EXPECT_EQ(TRdapBootstrap::Parse(ReadAll(empty.filePath(QStringLiteral("dns.json"))))->Publication(),
        "2026-07-23T02:00:03Z");
    EXPECT_EQ(RefreshRdapBootstrap(empty.path(), address, client), BootstrapRefresh::NotDue);
}

/*
 * Drives the update checker from check to installed files against a local HTTP server and a
 * temporary folder. The site half signs a listing made from its files and serves them; the
 * installer half points a checker at that site and waits for its signals in the Qt event loop.
 * Tests change the site or the folder between building the installer and running it, then look at
 * the reported problem, the file contents, the permission bits and what is left in the folder.
 */
#include "FakeServers.h"
#include "FileFacts.h"
#include "UpdateSigning.h"
#include "settings/AtomicFile.h"
#include "update/UpdateChecker.h"
#include "update/UpdateInfo.h"
#include "update/UpdateStaging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

// A maker's site listing files; `served` overrides what a file's address
// answers (status 404, or other bytes than the listed checksum's).
struct UpdateSite {
    UpdateSigner signer;
    std::map<std::string, std::string> files; // listed name -> bytes
    std::map<std::string, FakeHttpServer::Response> served;
    std::string version = "9.0.0.0";
    // Declared last because the handler reads the members above through `this`: they exist before
    // the server starts, and the server is destroyed before they are. The captured pointer also
    // means that a site must stay where it was built.
    FakeHttpServer server{[this](const FakeHttpServer::Request &request) {
        if (request.target == "/info")
            return FakeHttpServer::Response{200, Listing(), {}, false};
        const std::string name = request.target.substr(1);
        // An override wins over the real bytes. The key is the request target without its slash,
        // so an address that is not in the listing, such as "/info-gone", can be answered here
        // too.
        if (served.count(name))
            return served.at(name);
        // A name that is in neither map gets status 200 with an empty body, not a 404.
        return FakeHttpServer::Response{200, files.count(name) ? files.at(name) : "", {}, false};
    }};

    // Built anew for each request, so a version changed during a test shows in the next check. The
    // checksums come from `files` and not from `served`, which is how a test makes the download
    // differ from what was listed.
    std::string Listing() const
    {
        std::string text = "version=" + version + "\n";
        for (const auto &[name, bytes] : files)
            text += "file=" + name + ";" + Sha256Hex(bytes) + ";http://" + server.Address() + "/" + name + "\n";
        return signer.Sign(text);
    }
};

struct Installer {
    QTemporaryDir folder;
    TUpdateChecker checker;
    QSignalSpy found{&checker, &TUpdateChecker::NewVersionFound};
    QSignalSpy finished{&checker, &TUpdateChecker::DownloadFinished};

    explicit Installer(const UpdateSite &site)
    {
        checker.SetInformationAddress("http://" + site.server.Address() + "/info");
        checker.SetPublicKey(site.signer.publicKey);
        checker.SetVersion("1.7.0.0");
        checker.SetDownloadFolder(folder.path());
        checker.SetInstallsUpdates(true);
    }
    QString Path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Checks, downloads and returns (ok, problem).
    std::pair<bool, QString> Run()
    {
        // Download waits for the found signal, since the check is what brings the listing. The
        // spies are not cleared, so the counts of 1 fit a single call of Run for each Installer.
        checker.CheckUpdate();
        if (!Wait([this] { return found.count() == 1; }))
            return {false, QStringLiteral("no newer version found")};
        checker.Download();
        if (!Wait([this] { return finished.count() == 1; }))
            return {false, QStringLiteral("download never ended")};
        // The finished signal carries the result first and the problem text second.
        return {finished.at(0).at(0).toBool(), finished.at(0).at(1).toString()};
    }
    // Runs the event loop in slices of up to 20 ms until the condition holds or the time is over,
    // because the checker's signals arrive through that loop. The condition is asked once more at
    // the end, so one met in the last slice still counts.
    static bool Wait(const std::function<bool()> &done, int ms = 20000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Hidden entries are included, as staging entries with a leading dot would otherwise go
    // unnoticed.
    QStringList Leftovers() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace

// Two programs exist beforehand with different modes, 0755 and 0700, so a fixed mode for
// everything could not pass. The third file is new and has no bits to keep.
TEST(UpdateInstall, EveryFileIsReplacedKeepingItsPermissionBits)
{
    UpdateSite site;
    site.files = {{"domscout.zip", "new program"}, {"whoisdesk.ZIP", "new desk"}, {"readme.zip.txt", "new readme"}};
    Installer install(site);
    WriteFileAtomically(install.Path("domscout"), "old program", 0755);
    WriteFileAtomically(install.Path("whoisdesk"), "old desk", 0700);

    const auto [ok, problem] = install.Run();
    ASSERT_TRUE(ok) << problem.toStdString();
    EXPECT_EQ(Content(install.Path("domscout")), "new program");
    EXPECT_EQ(Content(install.Path("whoisdesk")), "new desk");
    EXPECT_EQ(Content(install.Path("readme.zip.txt")), "new readme"); // ".zip" only counts at the end
    EXPECT_EQ(ModeOf(install.Path("domscout")), 0755u);
    EXPECT_EQ(ModeOf(install.Path("whoisdesk")), 0700u);
    EXPECT_EQ(ModeOf(install.Path("readme.zip.txt")) & 0111, 0u); // new files are not executable
    // The exact list also shows that nothing from staging and no ".zip" name stayed behind.
    EXPECT_EQ(install.Leftovers(), (QStringList{"domscout", "readme.zip.txt", "whoisdesk"}));
}

TEST(UpdateInstall, AnyFailingFileLeavesEveryFileAsItWas)
{
    struct Case {
        const char *what;
        std::function<void(UpdateSite &, Installer &)> spoil;
        const char *problemNames;
        const char *reason;
    };
    // Each case spoils one file in another way: wrong bytes, an error status, or a directory where
    // the file should go. In all of them a.zip is good and comes first in the listing, so an
    // installer that replaced files one at a time would already have changed "a".
    const Case cases[] = {
        {"checksum",
            [](UpdateSite &site, Installer &) {
                site.served["b.zip"] = {200, "tampered", {}, false};
            },
            "b.zip", "checksum"},
        {"status",
            [](UpdateSite &site, Installer &) {
                site.served["b.zip"] = {404, "gone", {}, false};
            },
            "b.zip", "HTTP 404"},
        {"target", [](UpdateSite &, Installer &install) { QDir(install.folder.path()).mkdir(QStringLiteral("c")); },
            "c", "not a regular file"},
    };
    for (const Case &c : cases) {
        UpdateSite site;
        site.files = {{"a.zip", "new a"}, {"b.zip", "new b"}, {"c", "new c"}};
        Installer install(site);
        WriteFileAtomically(install.Path("a"), "old a", 0755);
        WriteFileAtomically(install.Path("b"), "old b", 0755);
        // Must come after the Installer is built, since one case makes a directory in its folder,
        // and before Run, which is when the server looks at the overrides.
        c.spoil(site, install);

        const auto [ok, problem] = install.Run();
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(problem.startsWith(QString::fromLatin1(c.problemNames))) << c.what << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromLatin1(c.reason))) << c.what << ": " << problem.toStdString();
        EXPECT_EQ(Content(install.Path("a")), "old a") << c.what;
        EXPECT_EQ(Content(install.Path("b")), "old b") << c.what;
        EXPECT_EQ(ModeOf(install.Path("a")), 0755u) << c.what;
        // In the target case "c" is there as the directory the test made, so the name alone is no
        // failure; a regular file "c" would mean that the new file was installed.
        EXPECT_FALSE(install.Leftovers().contains(QStringLiteral("c")) && QFileInfo(install.Path("c")).isFile())
            << c.what;
        for (const QString &left : install.Leftovers())
            EXPECT_FALSE(left.startsWith(QLatin1Char('.'))) << c.what << ": staging left " << left.toStdString();
    }
}

// One checker goes through three checks in a row, so it must be ready again after each outcome.
// The failed spy adds up, which is why the last step waits for a count of 2.
TEST(UpdateInstall, ChecksEndInOneOfThreeSignals)
{
    UpdateSite site;
    site.files = {{"a", "x"}};
    Installer install(site);
    QSignalSpy upToDate(&install.checker, &TUpdateChecker::UpToDate);
    QSignalSpy failed(&install.checker, &TUpdateChecker::CheckFailed);

    // The same version as the checker's own, hence nothing newer.
    site.version = "1.7.0.0";
    install.checker.CheckUpdate();
    ASSERT_TRUE(Installer::Wait([&] { return upToDate.count() == 1; }));

    site.served["info-gone"] = {404, "", {}, false};
    install.checker.SetInformationAddress("http://" + site.server.Address() + "/info-gone");
    install.checker.CheckUpdate();
    ASSERT_TRUE(Installer::Wait([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("HTTP 404"));

    install.checker.SetInformationAddress("http://" + site.server.Address() + "/info");
    // The listing stays as it was and only the expected key changes, so the signature is the one
    // thing that can fail.
    install.checker.SetPublicKey(UpdateSigner().publicKey);
    install.checker.CheckUpdate();
    ASSERT_TRUE(Installer::Wait([&] { return failed.count() == 2; }));
    EXPECT_EQ(failed.at(1).at(0).toString(), QStringLiteral("bad signature"));
    EXPECT_EQ(install.found.count(), 0);
}

TEST(UpdateInstall, ACheckerBuiltInAsItIsOnlyTellsOfANewerVersion)
{
    TUpdateChecker fresh;
    EXPECT_EQ(fresh.InformationAddress(), kUpdateInfoAddress);
    EXPECT_EQ(fresh.PublicKey(), kDefaultUpdatePublicKey);
    EXPECT_FALSE(fresh.InstallsUpdates()); // a copy installed from a package, unless told

    UpdateSite site;
    site.files = {{"domscout.zip", "new program"}};
    Installer install(site);
    install.checker.SetInstallsUpdates(false);
    WriteFileAtomically(install.Path("domscout"), "old program", 0755);
    install.checker.CheckUpdate();
    ASSERT_TRUE(Installer::Wait([&] { return install.found.count() == 1; }));
    EXPECT_TRUE(install.checker.NewerVersionKnown());
    // With installing switched off, Download must not even start: the checker is not busy right
    // after the call, no finished signal comes within 300 ms, and the server has seen just the one
    // request of the check.
    install.checker.Download();
    EXPECT_FALSE(install.checker.Busy());
    EXPECT_FALSE(Installer::Wait([&] { return install.finished.count() > 0; }, 300));
    EXPECT_EQ(site.server.Requests().size(), 1u); // the information alone
    EXPECT_EQ(Content(install.Path("domscout")), "old program");
}

// The ending is compared without regard to case. A bare ".zip" keeps its name, because cutting it
// would leave an empty one.
TEST(UpdateInstall, InstalledNamesDropATrailingZipOnly)
{
    const std::pair<const char *, const char *> cases[] = {
        {"domscout.zip", "domscout"},
        {"domscout.ZIP", "domscout"},
        {"a.zip.exe", "a.zip.exe"},
        {"zip", "zip"},
        {".zip", ".zip"},
        {"x.zipx", "x.zipx"},
    };
    for (const auto &[listed, installed] : cases)
        EXPECT_EQ(TUpdateStaging::InstalledName(listed), installed) << listed;
}

/*
 * Checks the built-in whois table as text, against captured registry answers, and as the data
 * module puts it to use. The helpers find captures by section and file name pattern, and the
 * tokens are searched for in free and registered answers alike. The module tests build it over a
 * prepared folder and show what it writes, what it reads back and which values take the place of
 * missing settings.
 */
#include "FakeServers.h"
#include "engine/DataModule.h"
#include "resources/DefaultWhoisTable.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

std::string ReadFixture(const QString &relative)
{
    // A missing capture is reported here, since an empty text would pass the registered check
    // unnoticed: no token is found in it.
    const std::string bytes = ReadFixtureFile("whois/" + relative.toStdString());
    EXPECT_FALSE(bytes.empty()) << relative.toStdString();
    return bytes;
}

QStringList FixtureFiles(const QString &section, const QString &pattern)
{
    return QDir(QStringLiteral(FIXTURES_DIR "/whois/") + section).entryList({pattern}, QDir::Files, QDir::Name);
}

// The newest free answer of an extension: the 2022/2023 capture where there
// is one, else the older one.
QString NewestFreeAnswer(const QString &section)
{
    // Names sort alphabetically, and the first match is taken. With no match at all, value(0)
    // gives an empty name where first() has nothing to return.
    const QStringList newer = FixtureFiles(section, QStringLiteral("free-likexian-*"));
    const QStringList any = FixtureFiles(section, QStringLiteral("free-*"));
    return section + QLatin1Char('/') + (newer.isEmpty() ? any.value(0) : newer.first());
}

} // namespace

TEST(DefaultWhoisTable, LayoutOfTheBuiltInText)
{
    const std::string &text = deWhois();
    EXPECT_TRUE(text.starts_with("[com]\r\ncount=1\r\nwhois_0=whois.verisign-grs.com\r\ntoken_0=No match for\r\n\r\n"
                                 "[net]\r\n"));
    EXPECT_NE(text.find("\r\n\r\n[info]\r\ncount=1\r\nwhois_0=\r\ntoken_0=Domain not found.\r\n\r\n[biz]"),
        std::string::npos);
    EXPECT_NE(
        text.find("[be]\r\ncount=1\r\nwhois_0=whois.dns.be\r\ntoken_0=Status:\tAVAILABLE\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("[ru]\r\ncount=1\r\nwhois_0=whois.tcinet.ru\r\ntoken_0=No entries found\r\n\r\n"));
    size_t sections = 0;
    for (char c : text) {
        sections += c == '[';
        // Without the cast a signed char would hold bytes from 128 up as negative numbers, which
        // are below 128 and would pass.
        EXPECT_TRUE(static_cast<unsigned char>(c) < 128);
    }
    EXPECT_EQ(sections, 34u);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST(DefaultWhoisTable, EveryTokenMatchesTheRegistriesAnswers)
{
    const TIniFile table = TIniFile::Parse(deWhois());
    for (const QString &section :
        QDir(QStringLiteral(FIXTURES_DIR "/whois")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SCOPED_TRACE(section.toStdString());
        const std::string token = table.ReadString(section.toStdString(), "token_0", "");
        // An empty token is found at position 0 of any text, so it would make the free check pass
        // by itself.
        ASSERT_FALSE(token.empty());
        // tv changed operator after its newest capture; its token is the new
        // operator's phrase, as seen in the biz and us answers.
        if (section != QLatin1String("tv")) {
            EXPECT_NE(ReadFixture(NewestFreeAnswer(section)).find(token), std::string::npos);
        }
        for (const QString &registered : FixtureFiles(section, QStringLiteral("registered-*"))) {
            // A token that also occurs in a registered answer would have a taken name reported as
            // free.
            EXPECT_EQ(ReadFixture(section + QLatin1Char('/') + registered).find(token), std::string::npos)
                << registered.toStdString();
        }
    }
}

TEST(DataModule, WritesTheDefaultTableOnceAndLoadsIt)
{
    QTemporaryDir dir;
    const QString whoisIni = dir.filePath(QStringLiteral("whois.ini"));
    {
        TDM_Common dm(dir.path());
        std::string written;
        ASSERT_TRUE(ReadWholeFile(whoisIni, written));
        EXPECT_EQ(written, deWhois());
        EXPECT_EQ(dm.WhoisTable().ReadString("cn", "whois_0", ""), "whois.cnnic.cn");
        EXPECT_TRUE(dm.WhoisTable().HasSection("in"));
    }
    // A user's table is used as it stands, never merged with the default.
    WriteFileAtomically(whoisIni, "[CN]\r\nCOUNT=2\r\nWhois_0=my.server:4343\r\n");
    TDM_Common dm(dir.path());
    // Lookups ignore case in section and key names: the file says CN and Whois_0.
    EXPECT_EQ(dm.WhoisTable().ReadString("cn", "whois_0", ""), "my.server:4343");
    EXPECT_EQ(dm.WhoisTable().ReadInteger("cn", "count", 0), 2);
    EXPECT_FALSE(dm.WhoisTable().HasSection("com"));
}

TEST(DataModule, SettingsReachTheWorkingCopy)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    {
        TDM_Common dm(dir.path()); // no settings file
        // A ThreadCount of 0, whether from a missing file or written as 0, becomes 10 in the
        // working copy, while the ini copy keeps the 0.
        EXPECT_EQ(dm.WorkOptions().ThreadCount, 10);
        EXPECT_EQ(dm.WorkOptions().SocketPort, 0);
        EXPECT_EQ(dm.WorkOptions().SocketIP, "");
        EXPECT_FALSE(dm.WorkOptions().SocketEnabled);
        EXPECT_EQ(dm.IniOptions().ThreadCount, 0);
        EXPECT_TRUE(dm.WorkOptions().WebWhoisHost.empty());
    }
    WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")),
        "[Application]\r\nThreadCount=0\r\nFastCheck=1\r\n[Net]\r\nWebWhoisHost=127.0.0.1:8080\r\n");
    TDM_Common dm(dir.path());
    EXPECT_EQ(dm.WorkOptions().ThreadCount, 10);
    EXPECT_EQ(dm.IniOptions().ThreadCount, 0);
    EXPECT_TRUE(dm.WorkOptions().FastCheck);
    EXPECT_EQ(dm.WorkOptions().SocketIP, "127.0.0.1");
    EXPECT_EQ(dm.WorkOptions().SocketPort, 80);
    EXPECT_EQ(dm.WorkOptions().WebWhoisHost, "127.0.0.1:8080");
}

TEST(DataModule, ReadOnlyFolderStillGetsTheBuiltInTable)
{
    QTemporaryDir dir;
    // Root writes into any folder mode allows; /proc refuses new files to everyone.
    QString folder = QStringLiteral("/proc");
    if (geteuid() != 0) {
        folder = dir.path();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    TDM_Common dm(folder);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/whois.ini")));
    EXPECT_EQ(dm.WhoisTable().ReadString("com", "token_0", ""), "No match for");
    // Gives the owner the write bit back so the temporary folder can be removed. The checks above
    // are EXPECTs, so a failure still gets here.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

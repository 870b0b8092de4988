#include "InstallPaths.h"
#include "settings/AtomicFile.h"
#include "settings/DataFolder.h"
#include "settings/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct SettingsFolder {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("domscout.ini"));
    TSecretProtector protector{dir.filePath(QStringLiteral("key")), "machine-a"};

    void Write(const std::string &bytes) const { WriteFileAtomically(path, bytes); }
    std::string Read() const
    {
        std::string bytes;
        ReadWholeFile(path, bytes);
        return bytes;
    }
};

} // namespace

TEST(Settings, MissingFileLeavesTheRecordAlone)
{
    SettingsFolder folder;
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.ThreadCount, 0);
    EXPECT_EQ(options.SocketPort, 0);
    EXPECT_EQ(options.SocketIP, "");
    EXPECT_EQ(options.SocketUser, "");
}

TEST(Settings, DefaultsForMissingOrUnreadableKeys)
{
    SettingsFolder folder;
    folder.Write("[Application]\r\nThreadCount=abc\r\nFastCheck=\r\n");
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.ThreadCount, 20);
    EXPECT_FALSE(options.FastCheck);
    EXPECT_FALSE(options.SocketEnabled);
    EXPECT_EQ(options.SocketPort, 80);
    EXPECT_EQ(options.SocketUser, "USER");
    EXPECT_EQ(options.SocketPw, "");
    EXPECT_EQ(options.SocketIP, "127.0.0.1");
}

TEST(Settings, RoundTripKeepsUnknownKeysAndProtectsThePassword)
{
    SettingsFolder folder;
    folder.Write("; hand-written\r\n[Application]\r\nTheme=dark\r\n[Extra]\r\nx=1\r\n");
    TIniOptions saved;
    saved.ThreadCount = 35;
    saved.FastCheck = true;
    saved.SocketEnabled = true;
    saved.SocketPort = 3128;
    saved.SocketUser = "alice";
    saved.SocketPw = "s3cret=&pw";
    saved.SocketIP = "proxy.example";
    saved.Save(folder.path, folder.protector);

    const std::string text = folder.Read();
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("Theme=dark"), std::string::npos);
    EXPECT_NE(text.find("[Extra]\r\nx=1"), std::string::npos);
    EXPECT_NE(text.find("FastCheck=1"), std::string::npos);
    EXPECT_NE(text.find("ThreadCount=35"), std::string::npos);

    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(folder.path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TIniOptions loaded;
    loaded.Load(folder.path, folder.protector);
    EXPECT_EQ(loaded.ThreadCount, 35);
    EXPECT_TRUE(loaded.FastCheck);
    EXPECT_TRUE(loaded.SocketEnabled);
    EXPECT_EQ(loaded.SocketPort, 3128);
    EXPECT_EQ(loaded.SocketUser, "alice");
    EXPECT_EQ(loaded.SocketPw, "s3cret=&pw");
    EXPECT_EQ(loaded.SocketIP, "proxy.example");
}

TEST(Settings, ClearTextPasswordIsUsedThenProtectedOnSave)
{
    SettingsFolder folder;
    folder.Write("[Net]\r\nSocketPw=typed by hand\r\n");
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.SocketPw, "typed by hand");
    options.Save(folder.path, folder.protector);
    EXPECT_EQ(folder.Read().find("typed by hand"), std::string::npos);
    TIniOptions again;
    again.Load(folder.path, folder.protector);
    EXPECT_EQ(again.SocketPw, "typed by hand");
}

TEST(Settings, ProtectedValueIsUnreadableForAnotherUserOrMachine)
{
    SettingsFolder folder;
    const std::string stored = folder.protector.Protect("pw");
    ASSERT_EQ(folder.protector.Unprotect(stored), std::optional<std::string>("pw"));

    const TSecretProtector otherMachine(folder.dir.filePath(QStringLiteral("key")), "machine-b");
    const TSecretProtector otherUser(folder.dir.filePath(QStringLiteral("other-user")), "machine-a");
    EXPECT_FALSE(otherMachine.Unprotect(stored).has_value());
    EXPECT_FALSE(otherUser.Unprotect(stored).has_value());
    // Read by another user or machine, or after the key file is gone, the
    // stored text is no password: it reads as empty and the loss is noted.
    folder.Write("[Net]\r\nSocketPw=" + stored + "\r\n");
    TIniOptions options;
    options.Load(folder.path, folder.protector);
    EXPECT_EQ(options.SocketPw, "pw");
    EXPECT_FALSE(options.PasswordLost);
    for (const TSecretProtector *reader : {&otherMachine, &otherUser}) {
        options.Load(folder.path, *reader);
        EXPECT_EQ(options.SocketPw, "");
        EXPECT_TRUE(options.PasswordLost);
    }

    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(folder.dir.filePath(QStringLiteral("key/secret.key"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Settings, FailingWriteNamesTheFile)
{
    SettingsFolder folder;
    const QString missingFolder = folder.dir.filePath(QStringLiteral("no/such/folder/domscout.ini"));
    TIniOptions options;
    try {
        options.Save(missingFolder, folder.protector);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find(missingFolder.toStdString()), std::string::npos);
    }
}

TEST(Settings, SaveRefusesValuesWithLineBreaks)
{
    SettingsFolder folder;
    folder.Write("[Update]\r\nPublicKey=ours\r\n");
    for (std::string TIniOptions::*field : {&TIniOptions::SocketUser, &TIniOptions::SocketPw, &TIniOptions::SocketIP}) {
        TIniOptions options;
        options.*field = "a\r\n[Update]\r\nPublicKey=theirs";
        EXPECT_THROW(options.Save(folder.path, folder.protector), std::invalid_argument);
    }
    EXPECT_EQ(folder.Read(), "[Update]\r\nPublicKey=ours\r\n");
}

TEST(DataFolder, AProgramKeepsItsDataBesideItselfOnlyOutsideTheSystemsProgramFolders)
{
    QTemporaryDir own;
    EXPECT_TRUE(IsPortableFolder(own.path()));
    EXPECT_FALSE(IsPortableFolder(QString()));
    EXPECT_FALSE(IsPortableFolder(QStringLiteral("/usr/bin"))); // even for root, who may write there
    EXPECT_FALSE(IsPortableFolder(QStringLiteral("/usr/bin/")));
    EXPECT_FALSE(IsPortableFolder(QStringLiteral(DOMSCOUT_INSTALLED_BIN_FOLDER)));
}

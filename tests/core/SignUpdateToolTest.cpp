/*
 * Runs the built signing tool as a child process and judges it from outside, by its exit code, its
 * two output streams and the files it leaves behind. Both tests go through one helper that starts
 * the binary and collects these results. A listing signed by the tool is then given to the
 * program's own parser, so that the writer and the reader of signatures are held to the same
 * format.
 */
#include "FileFacts.h"
#include "settings/AtomicFile.h"
#include "update/UpdateInfo.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

ToolRun SignUpdate(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(SIGN_UPDATE_BINARY), arguments);
    tool.waitForFinished(20000);
    // A crash becomes -1, so a test that asks for an exit code above 0 does not take a crash for
    // an orderly refusal.
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
        tool.readAllStandardOutput().toStdString(), tool.readAllStandardError().toStdString()};
}

} // namespace

TEST(SignUpdateTool, KeygenKeepsTheSecretPrivateAndNeverOverwritesSilently)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.key"));
    const ToolRun made = SignUpdate({QStringLiteral("keygen"), secret});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 leaves reading and writing
    // to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The public key is the first line of standard output. With no line end in it, find gives npos
    // and substr keeps the whole output.
    const std::string publicKey = made.out.substr(0, made.out.find('\n'));
    const std::string firstKey = Content(secret);

    const ToolRun again = SignUpdate({QStringLiteral("keygen"), secret});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    EXPECT_EQ(Content(secret), firstKey);

    const ToolRun forced = SignUpdate({QStringLiteral("keygen"), QStringLiteral("--force"), secret});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(Content(secret), firstKey);
    // Asked again because --force writes new contents, and the replacement must come out as
    // private as the first file.
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Signing with it gives a file the program believes.
    const QString listing = dir.filePath(QStringLiteral("nmrinfo.inf"));
    WriteFileAtomically(listing, "version=2.0.0.0");
    ASSERT_EQ(SignUpdate({QStringLiteral("sign"), secret, listing}).exitCode, 0);
    const std::string newKey = forced.out.substr(0, forced.out.find('\n'));
    // The listing was signed after the forced keygen, so the second public key fits and the first
    // one, printed before the overwrite, must not.
    EXPECT_TRUE(ParseSignedUpdateInfo(Content(listing), newKey).has_value());
    EXPECT_FALSE(ParseSignedUpdateInfo(Content(listing), publicKey).has_value());
}

TEST(SignUpdateTool, EveryFailureSaysSoAndExitsNonZero)
{
    QTemporaryDir dir;
    const QString listing = dir.filePath(QStringLiteral("nmrinfo.inf"));
    WriteFileAtomically(listing, "version=2.0.0.0\n");
    const QString notAKey = dir.filePath(QStringLiteral("short.key"));
    WriteFileAtomically(notAKey, "too short");
    // In turn: a folder that does not exist, a missing key file, a key file with unusable
    // contents, a command without its path, and an unknown command.
    const QStringList cases[] = {
        {QStringLiteral("keygen"), dir.filePath(QStringLiteral("no/such/folder/secret.key"))},
        {QStringLiteral("sign"), dir.filePath(QStringLiteral("missing.key")), listing},
        {QStringLiteral("sign"), notAKey, listing},
        {QStringLiteral("keygen")},
        {QStringLiteral("frobnicate"), listing},
    };
    for (const QStringList &arguments : cases) {
        const ToolRun run = SignUpdate(arguments);
        EXPECT_GT(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.err.empty()) << arguments.join(' ').toStdString();
    }
    // A successful sign changes the listing in place, so the failed ones must be shown to have
    // left its bytes alone.
    EXPECT_EQ(Content(listing), "version=2.0.0.0\n");
}

/*
 * Runs WriteFileAtomically() on real files in a temporary folder and reads back content, mode and
 * links. The tests cover what replacing a file could easily lose: its permission bits, a symbolic
 * link at its path, and the cause of a failure. They share no state, as each makes its own folder.
 * Failures are expected as TFileError with an errno code and the path that was asked for.
 */
#include "settings/AtomicFile.h"
#include "FileFacts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

TEST(AtomicFile, ReplacingKeepsPermissionBitsAndPrivateStaysPrivate)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        mode_t before;
        mode_t asked;
        mode_t after;
    } cases[] = {
        {"program", 0755, 0644, 0755}, // an executable stays executable
        {"notes", 0640, 0644, 0640},
        {"settings", 0644, 0600, 0600}, // private content takes group and other bits away
        {"secret", 0600, 0644, 0600},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteFileAtomically(path, "old", c.before);
        // The first write may have been narrowed by the process umask, so the starting mode is set
        // outright.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
        // The mode asked for can take bits away but not add them: 0644 over 0600 stays 0600.
        WriteFileAtomically(path, "new", c.asked);
        EXPECT_EQ(Content(path), "new") << c.name;
        EXPECT_EQ(ModeOf(path), c.after) << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary left
}

TEST(AtomicFile, WritesThroughASymbolicLink)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    const QString target = dir.filePath(QStringLiteral("real/domscout.ini"));
    const QString link = dir.filePath(QStringLiteral("domscout.ini"));
    WriteFileAtomically(target, "old");
    // The target is relative and is resolved from the link's own folder, not from the working
    // directory.
    ASSERT_EQ(::symlink("real/domscout.ini", QFile::encodeName(link).constData()), 0);

    WriteFileAtomically(link, "new");
    EXPECT_EQ(QFileInfo(link).isSymLink(), true);
    EXPECT_EQ(Content(target), "new");

    // A link to a file that does not exist yet creates that file.
    const QString dangling = dir.filePath(QStringLiteral("later.ini"));
    ASSERT_EQ(::symlink("real/later.ini", QFile::encodeName(dangling).constData()), 0);
    WriteFileAtomically(dangling, "made");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(Content(dir.filePath(QStringLiteral("real/later.ini"))), "made");
}

TEST(AtomicFile, FailuresNameTheFileAndTheReason)
{
    QTemporaryDir dir;
    // 255 bytes is the usual Linux limit for one file name, so adding a single "x" below gives
    // ENAMETOOLONG.
    const std::string longest(255, 'n');
    const QString fullName = dir.filePath(QString::fromStdString(longest));
    WriteFileAtomically(fullName, "fits"); // a name of full length still has room for the temporary file
    EXPECT_EQ(Content(fullName), "fits");

    const struct {
        QString path;
        int code;
    } cases[] = {
        {dir.filePath(QString::fromStdString(longest + "x")), ENAMETOOLONG},
        {dir.filePath(QStringLiteral("no/such/folder/file.txt")), ENOENT},
        {QStringLiteral("/proc/domscout-test.txt"), ENOENT}, // a folder nobody may create files in, root included
        {dir.path(), EISDIR},
    };
    for (const auto &c : cases) {
        try {
            WriteFileAtomically(c.path, "x");
            // Reached only if the write did not throw, so a silent success fails the test.
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const TFileError &error) {
            EXPECT_EQ(error.code, c.code) << c.path.toStdString() << ": " << error.what();
            // The error must carry the path as given, not that of a temporary file.
            EXPECT_EQ(error.path, c.path);
            EXPECT_FALSE(FileErrorReason(error.code).isEmpty());
        }
    }
    EXPECT_EQ(FileErrorReason(ENAMETOOLONG), QStringLiteral("文件名太长"));
    EXPECT_EQ(FileErrorReason(EACCES), QStringLiteral("没有写入权限"));
}

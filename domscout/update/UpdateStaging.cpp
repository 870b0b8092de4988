/*
 * Replaces a set of files in a folder together, undoing the replacements if one fails. Add writes
 * each file into a temporary folder, Commit prepares modes and backups and then renames the files
 * into place, and the destructor removes the temporary folder with whatever is left in it. Errors
 * come out as exceptions that name the file or folder.
 */
#include "update/UpdateStaging.h"

#include "settings/AtomicFile.h"
#include "util/TextTools.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

[[noreturn]] void Fail(const std::string &name, const std::string &reason)
{
    throw std::runtime_error(name + ": " + reason);
}

} // namespace

TUpdateStaging::TUpdateStaging(QString targetFolder) : targetFolder_(std::move(targetFolder))
{
    // Created inside the target folder, so staged files are normally on the same file system,
    // which rename and hard links need. mkdtemp fills in the X characters in place, hence the path
    // is read back from `pattern`.
    QByteArray pattern = QFile::encodeName(QDir(targetFolder_).filePath(QStringLiteral(".domscout-update-XXXXXX")));
    if (!mkdtemp(pattern.data()))
        Fail(targetFolder_.toStdString(), Reason(errno));
    stagingFolder_ = QFile::decodeName(pattern);
}

TUpdateStaging::~TUpdateStaging()
{
    QDir(stagingFolder_).removeRecursively();
}

// Drops the suffix in any case, "tool.ZIP" giving "tool"; a bare ".zip" is kept, as nothing would
// remain. The bytes are not unpacked.
std::string TUpdateStaging::InstalledName(const std::string &listedName)
{
    if (listedName.size() > 4 && AsciiLower(listedName.substr(listedName.size() - 4)) == ".zip")
        return listedName.substr(0, listedName.size() - 4);
    return listedName;
}

void TUpdateStaging::Add(const std::string &name, std::string_view bytes)
{
    Staged file;
    file.name = InstalledName(name);
    const QString fileName = QString::fromStdString(file.name);
    file.stagedPath = QDir(stagingFolder_).filePath(fileName);
    file.targetPath = QDir(targetFolder_).filePath(fileName);
    file.backupPath = file.stagedPath + QStringLiteral(".previous");
    try {
        // Readable by the owner alone until Commit sets the final mode.
        WriteFileAtomically(file.stagedPath, bytes, 0600);
    } catch (const std::exception &error) {
        Fail(file.name, error.what());
    }
    files_.push_back(std::move(file));
}

void TUpdateStaging::Commit()
{
    // First everything that can fail without touching the program: modes,
    // and a hard link to every file about to be replaced, to put it back.
    for (Staged &file : files_) {
        const QByteArray target = QFile::encodeName(file.targetPath);
        struct stat info { };
        // lstat does not follow links, so a symbolic link at the target is refused as not regular.
        // A missing target is fine and just has no backup.
        if (::lstat(target.constData(), &info) == 0) {
            if (!S_ISREG(info.st_mode))
                Fail(file.name, "not a regular file");
            file.targetExisted = true;
            file.mode = info.st_mode & 07777;
            if (::link(target.constData(), QFile::encodeName(file.backupPath).constData()) != 0)
                Fail(file.name, Reason(errno));
        } else if (errno != ENOENT) {
            Fail(file.name, Reason(errno));
        }
        if (::chmod(QFile::encodeName(file.stagedPath).constData(), file.mode) != 0)
            Fail(file.name, Reason(errno));
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        const Staged &file = files_[i];
        if (::rename(QFile::encodeName(file.stagedPath).constData(), QFile::encodeName(file.targetPath).constData())
            != 0) {
            // Saved at once, since the calls in RollBack can overwrite errno.
            const int error = errno;
            RollBack(i);
            Fail(file.name, Reason(error));
        }
    }
    SyncFolder(targetFolder_);
}

// `replaced` counts the renames that succeeded: a failure at index 2 undoes 0 and 1. A backup is
// renamed over the new file, and a file that did not exist before is removed.
void TUpdateStaging::RollBack(size_t replaced)
{
    for (size_t i = 0; i < replaced; ++i) {
        const Staged &file = files_[i];
        const QByteArray target = QFile::encodeName(file.targetPath);
        if (file.targetExisted)
            ::rename(QFile::encodeName(file.backupPath).constData(), target.constData());
        else
            ::unlink(target.constData());
    }
    SyncFolder(targetFolder_);
}

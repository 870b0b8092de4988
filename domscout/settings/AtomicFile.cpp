/*
 * Replaces files as a whole, reads small files up to a limit and words errno values for the user.
 * WriteFileAtomically settles the real target and its permissions first, then fills, syncs and
 * closes a temporary file and renames it into place. A failure before the rename succeeds leaves
 * the target as it was and is thrown as TFileError, whose code FileErrorReason can put into words.
 */
#include "settings/AtomicFile.h"

#include "util/ReadableFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinkHops = 40;
constexpr size_t kTempStemBytes = 32;

[[noreturn]] void Fail(const QString &path, const char *what, int error)
{
    throw TFileError(path, what, error);
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so a slash and a name can be added
// to the result.
std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: symbolic links followed, the last one
// possibly naming a file that does not exist yet.
std::string FollowLinks(const QString &path)
{
    std::string current = QFile::encodeName(path).toStdString();
    // The hop limit ends a circle of links, which would otherwise never return; it is reported as
    // ELOOP.
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info { };
        // lstat also fails for a file that does not exist yet: that path is the answer, and the
        // write will create it.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            Fail(path, "cannot follow the link", errno);
        const std::string next(target, static_cast<size_t>(length));
        // A relative target counts from the link's own folder: /etc/x pointing to ../y becomes
        // /etc/../y.
        current = next.starts_with('/') ? next : FolderOf(current) + "/" + next;
    }
    Fail(path, "cannot follow the link", ELOOP);
}

// The process's umask, read without changing it (umask() itself would
// change it for every thread for a moment).
mode_t CurrentUmask()
{
    static const mode_t mask = [] {
        std::string status;
        if (ReadWholeFile(QStringLiteral("/proc/self/status"), status)) {
            const size_t at = status.find("\nUmask:");
            if (at != std::string::npos)
                return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
        }
        return static_cast<mode_t>(022);
    }();
    return mask;
}

} // namespace

TFileError::TFileError(const QString &path, const char *what, int code)
    : std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + std::strerror(code)), path(path),
      code(code)
{
}

void SyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void RefuseSymbolicLink(const QString &path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        Fail(path, "will not follow the symbolic link", ELOOP);
}

void WriteFileAtomically(const QString &path, std::string_view bytes, mode_t mode, TLinks links)
{
    if (links == TLinks::Refuse)
        RefuseSymbolicLink(path);
    const std::string target = FollowLinks(path);
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    if (name.empty())
        Fail(path, "cannot write", EISDIR);
    // Checked early because the temporary name is cut short: an overlong target name would
    // otherwise fail only at the rename, after all the writing.
    if (name.size() > NAME_MAX)
        Fail(path, "cannot write", ENAMETOOLONG);

    // fchmod ignores the umask, so it is applied by hand: 0644 under a umask of 027 becomes 0640.
    mode &= ~CurrentUmask();
    struct stat existing { };
    if (::stat(target.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            Fail(path, "cannot replace", EISDIR);
        // An existing file of 0664 stays 0664 when the caller asks for 0644, but drops to 0600
        // when the caller asks for 0600.
        const bool privateFile = (mode & 077) == 0;
        mode = existing.st_mode & (privateFile ? 07700 : 07777);
    }

    // A short temporary name, so that a target name of full length still fits.
    std::string pattern = folder + "/." + name.substr(0, kTempStemBytes) + ".XXXXXX";
    // The temporary file must be in the target's folder, as rename cannot cross file systems.
    // mkstemp writes the name it chose into pattern, which the later unlink and rename use.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        Fail(path, "cannot write", errno);

    // Takes errno first, since close and unlink may overwrite it. It does not return: Fail throws.
    const auto cleanUp = [&](const char *what) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        Fail(path, what, error);
    };
    if (::fchmod(fd, mode) != 0)
        cleanUp("cannot set the permissions of");
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            cleanUp("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a power cut could leave the target's name on
    // an incomplete file.
    if (::fsync(fd) != 0)
        cleanUp("cannot write");
    // cleanUp is not used here because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        Fail(path, "cannot write", error);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        Fail(path, "cannot replace", error);
    }
    SyncFolder(QFile::decodeName(QByteArray::fromStdString(folder)));
}

QString FileErrorReason(int code, TFileUse use)
{
    switch (code) {
    case EACCES:
    case EPERM:
        if (use == TFileUse::Read)
            return QCoreApplication::translate("AtomicFile", "没有读取权限");
        return QCoreApplication::translate("AtomicFile", "没有写入权限");
    case EROFS:
        return QCoreApplication::translate("AtomicFile", "只读的文件系统");
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("AtomicFile", "磁盘空间不足");
    case ENAMETOOLONG:
        return QCoreApplication::translate("AtomicFile", "文件名太长");
    case ENOENT:
    case ENOTDIR:
        if (use == TFileUse::Read)
            return QCoreApplication::translate("AtomicFile", "文件不存在");
        return QCoreApplication::translate("AtomicFile", "文件夹不存在");
    case EISDIR:
        return QCoreApplication::translate("AtomicFile", "目标不是普通文件");
    case ELOOP:
        return QCoreApplication::translate("AtomicFile", "目标是符号链接");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

// `bytes` is changed only on success, so a caller's defaults survive a failed read.
bool ReadWholeFile(const QString &path, std::string &bytes, int64_t mostBytes)
{
    // Read to the end, not to the size fstat gave: files under /proc say 0.
    const int fd = OpenRegularFile(path, mostBytes, TLinkRule::Follow);
    if (fd < 0)
        return false;
    std::string read;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The limit is tested again on the bytes really read, before they are appended. A file of
        // exactly mostBytes passes; one byte more returns false.
        if (n <= 0 || static_cast<int64_t>(read.size()) + n > mostBytes) {
            ::close(fd);
            if (n != 0)
                return false;
            bytes = std::move(read);
            return true;
        }
        read.append(buffer, static_cast<size_t>(n));
    }
}

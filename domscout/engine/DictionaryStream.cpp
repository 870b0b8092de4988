/*
 * Serves dictionary entries from one open FILE without holding more than a line. Open passes over
 * the bytes twice, first to hash them, then to count the lines and learn whether all are UTF-8,
 * which Read needs to convert an entry. The passes and Read share the file position, next_ and
 * ended_, so Rewind resets the three together before each new walk.
 */
#include "engine/DictionaryStream.h"

#include "engine/DictionaryFile.h"
#include "settings/AtomicFile.h"
#include "util/TextTools.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <unistd.h>
#include <vector>

TDictionaryStream::~TDictionaryStream()
{
    if (file_)
        std::fclose(file_);
}

void TDictionaryStream::Open(const QString &path, const TWorkProgress &progress)
{
    const auto fail = [](const QString &reason) { throw std::runtime_error(reason.toStdString()); };
    int64_t size = 0;
    const int fd = OpenDictionaryFile(path, size);
    file_ = ::fdopen(fd, "rb");
    if (!file_) {
        // Saved before close, which may set errno itself; fdopen failed, so the descriptor is
        // still ours to close.
        const int error = errno;
        ::close(fd);
        fail(FileErrorReason(error, TFileUse::Read));
    }
    TakeFingerprint(size);
    Rewind();
    std::string line;
    constexpr long kMegabyte = 1 << 20;
    long reported = 0;
    bool utf8 = true;
    while (NextLine(line)) {
        ++count_;
        RefuseBinaryLine(line, count_);
        // Line ends are ASCII, so the file is UTF-8 exactly when every line is.
        utf8 = utf8 && IsUtf8(line);
        if (progress) {
            const long at = std::ftell(file_);
            // Measured from the last report: after one at byte 1048580 the next comes at 2097156
            // or later, at a line's end.
            if (at - reported >= kMegabyte) {
                reported = at;
                if (!progress(at, size))
                    throw TWorkCancelled();
            }
        }
    }
    if (std::ferror(file_))
        fail(FileErrorReason(EIO));
    utf8_ = utf8;
    Rewind();
}

void TDictionaryStream::TakeFingerprint(int64_t size)
{
    // Bounded: Open refused a file larger than kMaxDictionaryBytes, and what
    // grew since is not read past that size either.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> chunk(1 << 16);
    int64_t read = 0;
    while (read < size) {
        // The last chunk is cut to what is left: a size of 100000 is read as 65536 and then 34464
        // bytes.
        const size_t n = std::fread(chunk.data(), 1,
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), size - read)), file_);
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.data(), static_cast<qsizetype>(n)));
        read += static_cast<int64_t>(n);
    }
    if (std::ferror(file_))
        throw std::runtime_error(FileErrorReason(EIO).toStdString());
    // The size recorded is the bytes hashed, which is less than `size` if the file shrank
    // meanwhile.
    fingerprint_ = {read, hash.result().toHex().toStdString()};
}

void TDictionaryStream::Rewind()
{
    std::clearerr(file_);
    std::fseek(file_, 0, SEEK_SET);
    next_ = 0;
    ended_ = false;
    // A UTF-8 byte-order mark is no part of the first name.
    unsigned char mark[3] = {};
    // Also taken for files under three bytes; the seek clears the end-of-file state the short read
    // left.
    if (std::fread(mark, 1, 3, file_) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
        std::fseek(file_, 0, SEEK_SET);
}

bool TDictionaryStream::NextLine(std::string &line)
{
    line.clear();
    if (ended_)
        return false;
    for (;;) {
        const int c = std::getc(file_);
        // A last line needs no line end.
        if (c == EOF) {
            ended_ = true;
            if (line.empty())
                return false;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            // "a\r\nb" is two entries, but "a\r\rb" is three with a blank one between, because the
            // second CR is pushed back.
            const int after = std::getc(file_);
            if (after != '\n' && after != EOF)
                std::ungetc(after, file_);
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    ++next_;
    return true;
}

bool TDictionaryStream::Read(int64_t index, std::string &entry)
{
    if (!file_ || index < 0 || index >= count_)
        return false;
    // next_ is already one past the entry last read, so asking for the same index again also
    // starts over.
    if (index < next_)
        Rewind();
    while (next_ < index) {
        if (!NextLine(entry))
            return false;
    }
    if (!NextLine(entry))
        return false;
    entry = DictionaryEntry(std::move(entry), utf8_);
    return true;
}

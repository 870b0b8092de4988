/*
 * Turns a zone file, plain or gzip, into a sorted index file of one extension's registered labels.
 * SpreadLabels streams the zone into 256 temporary files chosen by label hash; ImportZoneFile then
 * sorts each and drops duplicates, and with the final count known sizes the bucket directory and
 * writes directory, labels and header. The index is built in a temporary folder and renamed into
 * place at the end, so an import that fails or is cancelled before that leaves the former index as
 * it was.
 */
#include "engine/ZoneImport.h"

#include "checkers/TextTools.h"
#include "checkers/ZoneIndex.h"
#include "checkers/ZoneParser.h"
#include "engine/ZoneSet.h"
#include "settings/AtomicFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// Labels pass through this many files, by the top bits of their hash; each
// is sorted alone, so memory is bounded by one of them.
constexpr int kPartitionBits = 8;
constexpr int kPartitions = 1 << kPartitionBits;
constexpr uint64_t kLabelsPerBucket = 4;

[[noreturn]] void Fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

struct FileCloser {
    void operator()(FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenFile(const QString &path, const char *mode)
{
    File file(std::fopen(QFile::encodeName(path).constData(), mode));
    if (!file)
        Fail(QCoreApplication::translate("ZoneImport", "无法写入临时文件：%1（%2）").arg(path, FileErrorReason(errno)));
    return file;
}

// pwrite may write less than asked, so the loop goes on from where it stopped and repeats a call
// that a signal interrupted. The offset is given with each call, which lets the caller fill
// directory, labels and header out of order through one descriptor.
void WriteAll(int fd, const void *data, size_t size, uint64_t offset, const QString &path)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            Fail(QCoreApplication::translate("ZoneImport", "无法写入索引文件：%1（%2）")
                     .arg(path, FileErrorReason(errno)));
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += static_cast<uint64_t>(written);
    }
}

// One label in a partition file: its hash, its length, its bytes.
struct Entry {
    uint64_t hash;
    // A view into the bytes it was decoded from; that string must outlive the entry.
    std::string_view label;
};

// Writes 8 bytes of hash in the machine's own byte order, 1 byte of length, then the label, so a
// label must be at most 255 bytes long: "abc" takes 12 bytes. The files are read back in the same
// run, so the byte order does not matter.
void AppendEntry(std::string &out, uint64_t hash, std::string_view label)
{
    out.append(reinterpret_cast<const char *>(&hash), sizeof hash);
    out.push_back(static_cast<char>(label.size()));
    out.append(label);
}

// The entries of a partition file's bytes, in their order.
std::vector<Entry> DecodeEntries(const std::string &bytes)
{
    std::vector<Entry> entries;
    size_t at = 0;
    while (at + sizeof(uint64_t) + 1 <= bytes.size()) {
        Entry entry{};
        std::memcpy(&entry.hash, bytes.data() + at, sizeof entry.hash);
        // Through unsigned char, as a plain char above 127 could turn into a huge size_t.
        const size_t length = static_cast<unsigned char>(bytes[at + sizeof entry.hash]);
        at += sizeof entry.hash + 1;
        entry.label = std::string_view(bytes).substr(at, length);
        at += length;
        entries.push_back(entry);
    }
    return entries;
}

// By hash (so by bucket), each label once.
void SortUnique(std::vector<Entry> &entries)
{
    // The label breaks ties between equal hashes, which puts equal labels side by side for
    // std::unique and keeps different labels that share a hash.
    std::sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.hash != b.hash ? a.hash < b.hash : a.label < b.label; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                      [](const Entry &a, const Entry &b) { return a.hash == b.hash && a.label == b.label; }),
        entries.end());
}

// Reads the zone and spreads its registered labels over the partitions.
uint64_t SpreadLabels(const QString &zonePath, const std::string &ext, const std::vector<QString> &partitions,
    const TWorkProgress &progress, int64_t &labelsSeen)
{
    const int fd = ::open(QFile::encodeName(zonePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(QCoreApplication::translate("ZoneImport", "无法打开区域文件：%1（%2）")
                 .arg(zonePath, FileErrorReason(errno)));
    const int64_t total = QFileInfo(zonePath).size();
    gzFile zone = gzdopen(fd, "rb"); // reads plain text as it is
    // gzdopen takes over the descriptor only when it succeeds; from then on gzclose closes it.
    if (!zone) {
        ::close(fd);
        Fail(QCoreApplication::translate("ZoneImport", "无法打开区域文件：%1").arg(zonePath));
    }
    gzbuffer(zone, 1 << 17);
    std::vector<File> files;
    for (const QString &path : partitions) {
        files.push_back(OpenFile(path, "wb"));
        std::setvbuf(files.back().get(), nullptr, _IOFBF, 1 << 16);
    }

    TZoneParser parser(ext);
    std::string entry;
    const auto take = [&](std::string_view line) {
        if (const std::optional<std::string> label = parser.Line(line)) {
            const uint64_t hash = ZoneLabelHash(*label);
            entry.clear();
            AppendEntry(entry, hash, *label);
            // The top 8 bits pick the file: a hash starting with 0xA3 goes to file 163. A failed
            // write is not noticed here but by the ferror check at the end.
            std::fwrite(entry.data(), 1, entry.size(), files[hash >> (64 - kPartitionBits)].get());
            ++labelsSeen;
        }
    };
    // Holds the start of a line that the last chunk cut off.
    std::string carry;
    std::vector<char> buffer(1 << 20);
    int64_t lastReport = -1;
    for (;;) {
        const int read = gzread(zone, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) {
            int code = 0;
            // Copied before gzclose, which frees the text that gzerror points to.
            const QString why = QString::fromUtf8(gzerror(zone, &code));
            gzclose(zone);
            Fail(QCoreApplication::translate("ZoneImport", "区域文件已损坏或不完整：%1").arg(why));
        }
        if (read == 0)
            break;
        std::string_view chunk(buffer.data(), static_cast<size_t>(read));
        size_t start = 0;
        for (size_t end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n', start)) {
            std::string_view line = chunk.substr(start, end - start);
            if (!carry.empty()) {
                carry.append(line);
                // The line now views carry, so carry is cleared only after take has used it.
                line = carry;
            }
            take(line);
            carry.clear();
            start = end + 1;
        }
        carry.append(chunk.substr(start));
        if (carry.size() > (1 << 20)) {
            gzclose(zone);
            Fail(QCoreApplication::translate("ZoneImport", "区域文件中有过长的行，不是区域文件"));
        }
        // The position in the file as stored, compressed or not, so it can be held against the
        // file size: 25 MiB of 100 MiB gives 25 * 800 / 100 = 200 of 1000. A report goes out only
        // when the count of whole MiB changes.
        const int64_t done = gzoffset(zone);
        if (progress && done / (1 << 20) != lastReport) {
            lastReport = done / (1 << 20);
            // Reading is the first 80 % of the work; sorting and writing the rest.
            if (!progress(total > 0 ? std::min(done, total) * 800 / total : 0, 1000)) {
                gzclose(zone);
                throw TWorkCancelled();
            }
        }
    }
    // gzread ends quietly at a stream cut short; gzclose_r says so.
    const int closed = gzclose_r(zone);
    if (closed != Z_OK)
        Fail(QCoreApplication::translate("ZoneImport", "区域文件已损坏或不完整：%1")
                 .arg(closed == Z_BUF_ERROR ? QCoreApplication::translate("ZoneImport", "文件不完整")
                                            : QCoreApplication::translate("ZoneImport", "数据错误")));
    if (!carry.empty())
        take(carry); // the last line, without its line end
    // Flushed by hand, because the closer ignores what fclose returns and a full disk would go
    // unnoticed.
    for (File &file : files) {
        if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
            Fail(QCoreApplication::translate("ZoneImport", "无法写入临时文件（%1）").arg(FileErrorReason(errno)));
    }
    return parser.Serial();
}

} // namespace

TZoneImportResult ImportZoneFile(
    const QString &zonePath, const std::string &ext, const QString &zoneFolder, const TWorkProgress &progress)
{
    const std::string lowered = AsciiLower(ext);
    // The size must stay below that of the header field, so that a zero byte follows the text.
    // Dots are allowed, as in "co.uk"; a slash or a blank is not.
    if (lowered.empty() || lowered.size() >= sizeof(TZoneIndexHeader::ext)
        || lowered.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") != std::string::npos)
        Fail(QCoreApplication::translate("ZoneImport", "无效的域名后缀：%1").arg(QString::fromStdString(ext)));
    if (!QDir().mkpath(zoneFolder))
        Fail(QCoreApplication::translate("ZoneImport", "无法创建文件夹：%1").arg(zoneFolder));
    // Inside the zone folder, so that the rename at the end stays within one file system. The
    // folder and what is left in it go away with this object, also when an exception is thrown.
    QTemporaryDir work(QDir(zoneFolder).filePath(QStringLiteral(".import-XXXXXX")));
    if (!work.isValid())
        Fail(QCoreApplication::translate("ZoneImport", "无法创建临时文件夹：%1").arg(zoneFolder));
    std::vector<QString> partitions;
    for (int i = 0; i < kPartitions; ++i)
        partitions.push_back(work.filePath(QString::number(i)));

    int64_t labelsSeen = 0;
    const uint64_t serial = SpreadLabels(zonePath, lowered, partitions, progress, labelsSeen);
    if (labelsSeen == 0)
        Fail(QCoreApplication::translate("ZoneImport", "文件中没有 .%1 的域名，不是这个后缀的区域文件")
                 .arg(QString::fromStdString(lowered)));

    // Duplicates (a name has several NS records) go before the size of the
    // directory is chosen.
    uint64_t distinct = 0;
    const auto step = [&progress](int part, int of) {
        // Both passes share the last 200 points over 512 steps: the first starts at 800, the
        // second at 800 + 200 * 256 / 512 = 900.
        if (progress && !progress(800 + 200 * part / of, 1000))
            throw TWorkCancelled();
    };
    int sortedParts = 0;
    for (const QString &path : partitions) {
        step(sortedParts++, 2 * kPartitions);
        std::string bytes;
        if (!ReadWholeFile(path, bytes))
            Fail(QCoreApplication::translate("ZoneImport", "无法读取临时文件（%1）").arg(FileErrorReason(errno)));
        std::vector<Entry> entries = DecodeEntries(bytes);
        SortUnique(entries);
        // Equal labels have equal hashes and so lie in the same partition, which makes this sum
        // the count of different labels in the whole zone.
        distinct += entries.size();
        std::string sorted;
        for (const Entry &entry : entries)
            AppendEntry(sorted, entry.hash, entry.label);
        File file = OpenFile(path, "wb");
        if (std::fwrite(sorted.data(), 1, sorted.size(), file.get()) != sorted.size() || std::fflush(file.get()) != 0)
            Fail(QCoreApplication::translate("ZoneImport", "无法写入临时文件（%1）").arg(FileErrorReason(errno)));
    }
    // Doubles the buckets until four labels in each would hold them all, up to 2^32 buckets: for
    // 1,000,000 labels 2^17 buckets hold 524,288, too few, and 2^18 hold 1,048,576, so 18 bits.
    // Starting at 8 bits gives each partition at least one bucket.
    uint32_t bucketBits = kPartitionBits;
    while (bucketBits < 32 && (uint64_t{1} << bucketBits) * kLabelsPerBucket < distinct)
        ++bucketBits;
    const uint64_t buckets = uint64_t{1} << bucketBits;
    // File layout: header, one 8-byte offset per bucket plus a closing one, then the labels.
    const uint64_t labelsStart = sizeof(TZoneIndexHeader) + (buckets + 1) * sizeof(uint64_t);

    const QString target = ZoneIndexPath(zoneFolder, lowered);
    const QString aside = work.filePath(QStringLiteral("index"));
    const int fd = ::open(QFile::encodeName(aside).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(
            QCoreApplication::translate("ZoneImport", "无法写入索引文件：%1（%2）").arg(aside, FileErrorReason(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    const uint64_t bucketsPerPartition = buckets >> kPartitionBits;
    std::vector<uint64_t> directory(bucketsPerPartition);
    std::string labelBuffer;
    uint64_t labelOffset = 0;
    uint64_t flushedTo = 0;
    for (int partition = 0; partition < kPartitions; ++partition) {
        step(kPartitions + partition, 2 * kPartitions);
        std::string bytes;
        if (!ReadWholeFile(partitions[static_cast<size_t>(partition)], bytes))
            Fail(QCoreApplication::translate("ZoneImport", "无法读取临时文件（%1）").arg(FileErrorReason(errno)));
        QFile::remove(partitions[static_cast<size_t>(partition)]);
        const uint64_t firstBucket = static_cast<uint64_t>(partition) * bucketsPerPartition;
        uint64_t next = firstBucket;
        for (const Entry &entry : DecodeEntries(bytes)) {
            const uint64_t bucket = entry.hash >> (64 - bucketBits);
            // Each bucket not yet begun starts at the current offset, so empty buckets share the
            // start of the next filled one. With labels of 3 and 2 bytes in buckets 1 and 3,
            // buckets 0 and 1 start at 0, buckets 2 and 3 at 4, and the labels end at 7.
            while (next <= bucket)
                directory[next++ - firstBucket] = labelOffset;
            labelBuffer.push_back(static_cast<char>(entry.label.size()));
            labelBuffer.append(entry.label);
            labelOffset += 1 + entry.label.size();
        }
        while (next < firstBucket + bucketsPerPartition)
            directory[next++ - firstBucket] = labelOffset;
        WriteAll(fd, directory.data(), directory.size() * sizeof(uint64_t),
            sizeof(TZoneIndexHeader) + firstBucket * sizeof(uint64_t), aside);
        // Labels gather to 8 MiB before a write; the last partition flushes the rest, whatever its
        // size.
        if (labelBuffer.size() >= (8u << 20) || partition + 1 == kPartitions) {
            WriteAll(fd, labelBuffer.data(), labelBuffer.size(), labelsStart + flushedTo, aside);
            flushedTo += labelBuffer.size();
            labelBuffer.clear();
        }
    }
    // The closing offset is the end of the last bucket, so a bucket's labels lie between its own
    // offset and the next one.
    WriteAll(fd, &labelOffset, sizeof labelOffset, sizeof(TZoneIndexHeader) + buckets * sizeof(uint64_t), aside);

    TZoneIndexHeader header{};
    std::memcpy(header.magic, kZoneIndexMagic, sizeof header.magic);
    header.version = kZoneIndexVersion;
    header.bucketBits = bucketBits;
    header.labelCount = distinct;
    header.labelBytes = labelOffset;
    header.serial = serial;
    header.sourceDate = QFileInfo(zonePath).lastModified().toSecsSinceEpoch();
    header.importedAt = QDateTime::currentSecsSinceEpoch();
    std::memcpy(header.ext, lowered.data(), lowered.size());
    WriteAll(fd, &header, sizeof header, 0, aside);
    // The data must be on disk before the rename makes it visible, or a crash could leave a broken
    // file under the final name.
    if (::fsync(fd) != 0)
        Fail(
            QCoreApplication::translate("ZoneImport", "无法写入索引文件：%1（%2）").arg(aside, FileErrorReason(errno)));
    if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(target).constData()) != 0)
        Fail(QCoreApplication::translate("ZoneImport", "无法写入索引文件：%1（%2）")
                 .arg(target, FileErrorReason(errno)));
    SyncFolder(zoneFolder);
    return {target, static_cast<int64_t>(distinct), serial};
}

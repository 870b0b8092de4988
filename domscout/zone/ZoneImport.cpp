/*
 * Turns a zone file, plain or gzip, into an index file that finds a label by its hash. Labels are
 * first spread over temporary partition files by the top bits of their hash; each partition is
 * then sorted and freed of duplicates, and the distinct count sets the size of the bucket
 * directory. Because partitions follow hash order, reading them one after another yields labels in
 * bucket order, so directory and labels are written in one pass. The result is built in a
 * temporary folder and renamed into place at the end; errors and cancellation leave by exception.
 */
#include "zone/ZoneImport.h"

#include "settings/AtomicFile.h"
#include "util/TextTools.h"
#include "zone/ZoneIndex.h"
#include "zone/ZoneParser.h"
#include "zone/ZoneSet.h"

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

[[noreturn]] void Fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The result of fclose is dropped here, so code that writes must find late write errors itself,
// before the file is closed by this.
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

// pwrite takes an explicit offset, which lets labels, directory and header be written out of
// order. It may write less than asked, so the loop goes on from where it stopped.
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
    // A view into a read buffer or a reader's string, good only until that storage changes.
    std::string_view label;
};

// Eight bytes of hash and one of length, so "abc" takes 12 bytes in the file. The length byte can
// hold at most 255.
constexpr size_t kEntryHeadBytes = sizeof(uint64_t) + 1;

void AppendEntry(std::string &out, uint64_t hash, std::string_view label)
{
    out.append(reinterpret_cast<const char *>(&hash), sizeof hash);
    out.push_back(static_cast<char>(label.size()));
    out.append(label);
}

bool operator<(const Entry &a, const Entry &b)
{
    // Different labels may share a hash, so the label breaks the tie; this also brings equal
    // entries together, which removing duplicates relies on.
    return a.hash != b.hash ? a.hash < b.hash : a.label < b.label;
}

bool operator==(const Entry &a, const Entry &b)
{
    return a.hash == b.hash && a.label == b.label;
}

[[noreturn]] void FailTemporaryRead()
{
    Fail(QCoreApplication::translate("ZoneImport", "无法读取临时文件（%1）")
             .arg(FileErrorReason(errno, TFileUse::Read)));
}

[[noreturn]] void FailTemporaryWrite()
{
    Fail(QCoreApplication::translate("ZoneImport", "无法写入临时文件（%1）").arg(FileErrorReason(errno)));
}

// The whole entries at the start of `bytes`; `used` is where the first
// incomplete one begins.
std::vector<Entry> DecodeEntries(std::string_view bytes, size_t &used)
{
    std::vector<Entry> entries;
    size_t at = 0;
    while (at + kEntryHeadBytes <= bytes.size()) {
        // Without the cast, a length above 127 would be negative where char is signed and turn
        // into a huge size.
        const size_t length = static_cast<unsigned char>(bytes[at + sizeof(uint64_t)]);
        if (at + kEntryHeadBytes + length > bytes.size())
            break;
        Entry entry{};
        // Entries are packed without padding, so a hash may lie at an unaligned address and is
        // copied out instead of read through a pointer.
        std::memcpy(&entry.hash, bytes.data() + at, sizeof entry.hash);
        entry.label = bytes.substr(at + kEntryHeadBytes, length);
        entries.push_back(entry);
        at += kEntryHeadBytes + length;
    }
    // With "abc" followed by 8 bytes of the next entry, `used` is 12 and the caller keeps those 8
    // for its next read.
    used = at;
    return entries;
}

// Reads a partition file entry by entry, through a small buffer.
class EntryReader {
public:
    explicit EntryReader(const QString &path) : file_(OpenFile(path, "rb"))
    {
        // The buffer size must be set before the first read or write on the stream.
        std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 16);
    }
    // False at the end of the file.
    bool Next()
    {
        unsigned char head[kEntryHeadBytes];
        const size_t got = std::fread(head, 1, sizeof head, file_.get());
        // Zero bytes without an error is the proper end. A partial head means the file was cut
        // inside an entry and counts as a failure.
        if (got == 0 && !std::ferror(file_.get()))
            return false;
        if (got != sizeof head)
            FailTemporaryRead();
        std::memcpy(&hash_, head, sizeof hash_);
        label_.resize(head[sizeof hash_]);
        if (std::fread(label_.data(), 1, label_.size(), file_.get()) != label_.size())
            FailTemporaryRead();
        return true;
    }
    // The label is a view of label_, so the next call of Next() overwrites it.
    Entry Current() const { return {hash_, label_}; }

private:
    File file_;
    uint64_t hash_ = 0;
    std::string label_;
};

// Writes entries through a buffer; Close() says whether all arrived.
class EntryWriter {
public:
    explicit EntryWriter(const QString &path) : file_(OpenFile(path, "wb"))
    {
        std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 16);
    }
    void Add(const Entry &entry)
    {
        scratch_.clear();
        AppendEntry(scratch_, entry.hash, entry.label);
        if (std::fwrite(scratch_.data(), 1, scratch_.size(), file_.get()) != scratch_.size())
            FailTemporaryWrite();
    }
    void Close()
    {
        // fclose writes out what is still buffered, so a full disk may show only here. release()
        // gives up ownership first, which keeps the deleter from closing the file twice.
        if (std::fclose(file_.release()) != 0)
            FailTemporaryWrite();
    }

private:
    File file_;
    std::string scratch_;
};

// A partition is sorted in runs of at most this many bytes, merged after:
// however its labels fall, sorting one never holds more than that.
constexpr size_t kSortRunBytes = 16u << 20;

// Sorts the partition file at `path` in place by hash (so by bucket), each
// label once; returns how many labels it holds.
uint64_t SortPartition(const QString &path)
{
    // Each buffer load is sorted and written as a run of its own. A single run simply replaces the
    // partition; several are merged back into it through a heap.
    std::vector<QString> runs;
    uint64_t firstRunCount = 0;
    {
        File in = OpenFile(path, "rb");
        std::string buffer(kSortRunBytes, '\0');
        size_t filled = 0;
        for (;;) {
            // Reads in behind the incomplete entry that the previous round left at the start of
            // the buffer.
            const size_t got = std::fread(buffer.data() + filled, 1, buffer.size() - filled, in.get());
            if (got == 0 && std::ferror(in.get()))
                FailTemporaryRead();
            filled += got;
            if (filled == 0)
                break;
            size_t used = 0;
            std::vector<Entry> entries = DecodeEntries(std::string_view(buffer.data(), filled), used);
            // An entry has at most 264 bytes, far less than the buffer, so finding no whole one
            // means that the file ends inside it.
            if (used == 0)
                FailTemporaryRead(); // a cut entry at the end
            std::sort(entries.begin(), entries.end());
            entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
            firstRunCount = runs.empty() ? entries.size() : firstRunCount;
            runs.push_back(path + QStringLiteral(".run") + QString::number(runs.size()));
            EntryWriter run(runs.back());
            for (const Entry &entry : entries)
                run.Add(entry);
            run.Close();
            // The entries are views into this buffer, so the run has to be written before the
            // leftover bytes move down over them.
            std::memmove(buffer.data(), buffer.data() + used, filled - used);
            filled -= used;
        }
    }

    // The input file was closed with the block above, and the rename replaces the unsorted
    // partition.
    if (runs.size() == 1) { // the usual case: nothing to merge
        if (::rename(QFile::encodeName(runs[0]).constData(), QFile::encodeName(path).constData()) != 0)
            FailTemporaryWrite();
        return firstRunCount;
    }
    // An empty partition also comes this way: with no runs the heap stays empty, an empty file is
    // written and the count is 0.
    uint64_t count = 0;
    std::vector<EntryReader> readers;
    readers.reserve(runs.size());
    for (const QString &run : runs)
        readers.emplace_back(run);
    // The smallest current entry first.
    const auto later = [&readers](size_t a, size_t b) { return readers[b].Current() < readers[a].Current(); };
    // Holds the indexes of readers that have a current entry. The standard heap puts the largest
    // element in front, so the comparison is turned round to bring up the smallest.
    std::vector<size_t> heap;
    for (size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].Next())
            heap.push_back(i);
    }
    std::make_heap(heap.begin(), heap.end(), later);
    EntryWriter out(path);
    std::string lastLabel;
    uint64_t lastHash = 0;
    while (!heap.empty()) {
        // Moves the index of the smallest entry to the back, where it is either pushed in again
        // with its reader's next entry or dropped.
        std::pop_heap(heap.begin(), heap.end(), later);
        EntryReader &reader = readers[heap.back()];
        const Entry entry = reader.Current();
        // Each run is free of duplicates, but the same label may stand in several runs. The count
        // test lets the first entry through, before lastHash and lastLabel mean anything.
        if (count == 0 || entry.hash != lastHash || entry.label != lastLabel) {
            out.Add(entry);
            lastHash = entry.hash;
            // Copied, since `entry` looks into the reader and Next() below changes that text.
            lastLabel.assign(entry.label);
            ++count;
        }
        if (reader.Next())
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
    out.Close();
    readers.clear();
    for (const QString &run : runs)
        QFile::remove(run);
    return count;
}

// Reads the zone and spreads its registered labels over the partitions.
uint64_t SpreadLabels(const QString &zonePath, const std::string &ext, const std::vector<QString> &partitions,
    const TWorkProgress &progress, int64_t &labelsSeen, int64_t &brokenRecords)
{
    const int fd = ::open(QFile::encodeName(zonePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(QCoreApplication::translate("ZoneImport", "无法打开区域文件：%1（%2）")
                 .arg(zonePath, FileErrorReason(errno, TFileUse::Read)));
    const int64_t total = QFileInfo(zonePath).size();
    gzFile zone = gzdopen(fd, "rb"); // reads plain text as it is
    // Once gzdopen succeeds, closing the gzFile closes the descriptor too; when it fails, the
    // descriptor still has to be closed here.
    if (!zone) {
        ::close(fd);
        Fail(QCoreApplication::translate("ZoneImport", "无法打开区域文件：%1").arg(zonePath));
    }
    // zlib accepts a new buffer size only before the first read.
    gzbuffer(zone, 1 << 17);
    std::vector<File> files;
    for (const QString &path : partitions) {
        files.push_back(OpenFile(path, "wb"));
        std::setvbuf(files.back().get(), nullptr, _IOFBF, 1 << 16);
    }

    TZoneParser parser(ext);
    std::string entry;
    std::vector<std::string> labels;
    // A name's NS records follow each other: the repeats stop here, as
    // would a zone of one name over and over.
    std::vector<std::string> lastWritten(kPartitions);
    const auto spread = [&] {
        for (const std::string &label : labels) {
            const uint64_t hash = ZoneLabelHash(label);
            // The top 8 bits choose the file: a hash starting with 0xAB goes to partition 171.
            // Taking the top bits is what makes the partition order the hash order.
            const size_t partition = hash >> (64 - kPartitionBits);
            // Repeats count too; the caller only asks whether this stayed 0.
            ++labelsSeen;
            // This catches repeats that directly follow each other within a partition; the
            // remaining ones go when it is sorted.
            if (label == lastWritten[partition])
                continue;
            lastWritten[partition] = label;
            entry.clear();
            AppendEntry(entry, hash, label);
            // A failed write sets the stream's error flag, which is checked for every partition
            // once the zone has been read.
            std::fwrite(entry.data(), 1, entry.size(), files[partition].get());
        }
        labels.clear();
    };
    const auto take = [&](std::string_view line) {
        parser.Line(line, labels);
        spread();
    };
    // Holds a line that spans two chunks: after "a\nbc" it keeps "bc", and a following "d\n"
    // completes it to "bcd".
    std::string carry;
    std::vector<char> buffer(1 << 20);
    int64_t lastReport = -1;
    for (;;) {
        const int read = gzread(zone, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0) {
            int code = 0;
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
                line = carry;
            }
            take(line);
            // `line` may be a view of carry, so this has to wait until the line has been taken.
            carry.clear();
            start = end + 1;
        }
        carry.append(chunk.substr(start));
        // A file without line ends would otherwise gather in memory as a whole.
        if (carry.size() > (1 << 20)) {
            gzclose(zone);
            Fail(QCoreApplication::translate("ZoneImport", "区域文件中有过长的行，不是区域文件"));
        }
        // gzoffset counts bytes of the file as stored, so it compares with the file size even for
        // gzip input. Starting from -1, the first chunk reports, then each chunk that reaches
        // another MiB: 50 of 200 MiB gives 200 of 1000.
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
    // Finish is given the list too, so whatever it adds is spread before the counters are read and
    // the files flushed.
    parser.Finish(labels);
    spread();
    brokenRecords = parser.BrokenRecords();
    for (File &file : files) {
        // fflush forces out the buffered rest, and ferror recalls an earlier failed write. This
        // must happen here, as closing the files afterwards reports nothing.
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
    // The strict bound leaves a zero byte after the text in the header's ext array, and the
    // allowed characters include no slash that could lead the index path to another folder.
    if (lowered.empty() || lowered.size() >= sizeof(TZoneIndexHeader::ext)
        || lowered.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") != std::string::npos)
        Fail(QCoreApplication::translate("ZoneImport", "无效的域名后缀：%1").arg(QString::fromStdString(ext)));
    if (!QDir().mkpath(zoneFolder))
        Fail(QCoreApplication::translate("ZoneImport", "无法创建文件夹：%1").arg(zoneFolder));
    // Lies inside the target folder so that the final rename stays on one file system. The folder
    // and its contents are removed when `work` goes out of scope, also after an exception.
    QTemporaryDir work(QDir(zoneFolder).filePath(QStringLiteral(".import-XXXXXX")));
    if (!work.isValid())
        Fail(QCoreApplication::translate("ZoneImport", "无法创建临时文件夹：%1").arg(zoneFolder));
    std::vector<QString> partitions;
    for (int i = 0; i < kPartitions; ++i)
        partitions.push_back(work.filePath(QString::number(i)));

    int64_t labelsSeen = 0;
    int64_t brokenRecords = 0;
    const uint64_t serial = SpreadLabels(zonePath, lowered, partitions, progress, labelsSeen, brokenRecords);
    // Stops before an index already in place is touched.
    if (labelsSeen == 0)
        Fail(QCoreApplication::translate("ZoneImport", "文件中没有 .%1 的域名，不是这个后缀的区域文件")
                 .arg(QString::fromStdString(lowered)));

    // Duplicates (a name has several NS records) go before the size of the
    // directory is chosen.
    uint64_t distinct = 0;
    // Maps the 512 steps onto 800 to 1000: sorting covers 800 to 900 and writing the rest, so step
    // 256 reports 900.
    const auto step = [&progress](int part, int of) {
        if (progress && !progress(800 + 200 * part / of, 1000))
            throw TWorkCancelled();
    };
    int sortedParts = 0;
    for (const QString &path : partitions) {
        step(sortedParts++, 2 * kPartitions);
        // Equal labels have equal hashes and so share a partition, which makes the sum of the
        // partition counts the number of distinct labels.
        distinct += SortPartition(path);
    }
    const uint32_t bucketBits = ZoneBucketBits(distinct);
    const uint64_t buckets = uint64_t{1} << bucketBits;
    // The file holds the header, then one 8-byte offset per bucket and one more for the end, then
    // the labels. 256 buckets give 257 offsets, or 2056 bytes.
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

    // Needs bucketBits of at least kPartitionBits. With 10 bits there are 1024 buckets, 4 to a
    // partition, and partition 2 fills buckets 8 to 11.
    const uint64_t bucketsPerPartition = buckets >> kPartitionBits;
    std::vector<uint64_t> directory(bucketsPerPartition);
    std::string labelBuffer;
    // Offsets count from the start of the label area. labelOffset is the end of the labels taken
    // so far, flushedTo the end of those on disk; labelBuffer holds what lies between.
    uint64_t labelOffset = 0;
    uint64_t flushedTo = 0;
    for (int partition = 0; partition < kPartitions; ++partition) {
        step(kPartitions + partition, 2 * kPartitions);
        const uint64_t firstBucket = static_cast<uint64_t>(partition) * bucketsPerPartition;
        uint64_t next = firstBucket;
        EntryReader reader(partitions[static_cast<size_t>(partition)]);
        while (reader.Next()) {
            const Entry entry = reader.Current();
            const uint64_t bucket = entry.hash >> (64 - bucketBits);
            // Also gives skipped buckets the offset of this label, which leaves them empty. If
            // "abc" is alone in bucket 0 and the next label falls in bucket 3, bucket 0 starts at
            // 0 and buckets 1 to 3 at 4.
            while (next <= bucket)
                directory[next++ - firstBucket] = labelOffset;
            labelBuffer.push_back(static_cast<char>(entry.label.size()));
            labelBuffer.append(entry.label);
            labelOffset += 1 + entry.label.size();
            if (labelBuffer.size() >= (8u << 20)) {
                WriteAll(fd, labelBuffer.data(), labelBuffer.size(), labelsStart + flushedTo, aside);
                flushedTo += labelBuffer.size();
                labelBuffer.clear();
            }
        }
        QFile::remove(partitions[static_cast<size_t>(partition)]);
        // Buckets after the partition's last label start where its labels end. Each slot must be
        // set again, because the vector still holds the previous partition's offsets.
        while (next < firstBucket + bucketsPerPartition)
            directory[next++ - firstBucket] = labelOffset;
        WriteAll(fd, directory.data(), directory.size() * sizeof(uint64_t),
            sizeof(TZoneIndexHeader) + firstBucket * sizeof(uint64_t), aside);
        // Labels may stay buffered from one partition to the next; the last one writes out the
        // rest.
        if (partition + 1 == kPartitions) {
            WriteAll(fd, labelBuffer.data(), labelBuffer.size(), labelsStart + flushedTo, aside);
            flushedTo += labelBuffer.size();
            labelBuffer.clear();
        }
    }
    // The extra offset closes the last bucket, so that each bucket ends where the next offset
    // begins.
    WriteAll(fd, &labelOffset, sizeof labelOffset, sizeof(TZoneIndexHeader) + buckets * sizeof(uint64_t), aside);

    // Zeroed, so the unused bytes of ext after the extension are 0.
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
    // The data must reach the disk before the rename, or a power loss could leave the final name
    // on an incomplete file. The rename then replaces an older index in one step.
    if (::fsync(fd) != 0)
        Fail(
            QCoreApplication::translate("ZoneImport", "无法写入索引文件：%1（%2）").arg(aside, FileErrorReason(errno)));
    if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(target).constData()) != 0)
        Fail(QCoreApplication::translate("ZoneImport", "无法写入索引文件：%1（%2）")
                 .arg(target, FileErrorReason(errno)));
    SyncFolder(zoneFolder);
    return {target, static_cast<int64_t>(distinct), serial, brokenRecords};
}

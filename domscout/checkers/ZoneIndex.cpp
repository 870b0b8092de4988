/*
 * Answers whether a label is in a zone index file, which is mapped read-only and searched in
 * place. Open checks the header, the sizes and the whole bucket directory before it hands out an
 * index, and Contains relies on those checks for its bounds. A look-up hashes the label, takes the
 * top bits as bucket number and scans that bucket alone.
 */
#include "checkers/ZoneIndex.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The bucket a label is looked for in comes from this value, so any change here makes existing
// index files miss their labels.
uint64_t ZoneLabelHash(std::string_view label)
{
    // FNV-1a, then a 64-bit finaliser so that the top bits spread well.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : label) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // hash differently there.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

std::unique_ptr<TZoneIndex> TZoneIndex::Open(const QString &path, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(QCoreApplication::translate("ZoneIndex", "无法打开文件"));
    struct stat info { };
    // The size check also makes the header readable once mapped.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uint64_t>(info.st_size) < sizeof(TZoneIndexHeader)) {
        ::close(fd);
        return fail(QCoreApplication::translate("ZoneIndex", "不是区域索引文件"));
    }
    const size_t size = static_cast<size_t>(info.st_size);
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return fail(QCoreApplication::translate("ZoneIndex", "无法读取文件"));
    // From here on the index owns the mapping, so each later failure return unmaps it through the
    // destructor.
    std::unique_ptr<TZoneIndex> index(new TZoneIndex);
    index->map_ = map;
    index->size_ = size;
    const auto *header = static_cast<const TZoneIndexHeader *>(map);
    if (std::memcmp(header->magic, kZoneIndexMagic, sizeof kZoneIndexMagic) != 0)
        return fail(QCoreApplication::translate("ZoneIndex", "不是区域索引文件"));
    if (header->version != kZoneIndexVersion)
        return fail(QCoreApplication::translate("ZoneIndex", "索引来自其他版本的程序"));
    const uint64_t buckets = header->bucketBits <= 32 ? (uint64_t{1} << header->bucketBits) : 0;
    // One entry more than there are buckets: the last one ends the last bucket. With 16 bucket
    // bits that is 65537 entries, 524296 bytes.
    const uint64_t directoryBytes = (buckets + 1) * sizeof(uint64_t);
    // Bounding labelBytes by the file size first keeps the sum below from wrapping round.
    if (buckets == 0 || header->labelBytes > size
        || sizeof(TZoneIndexHeader) + directoryBytes + header->labelBytes != size)
        return fail(QCoreApplication::translate("ZoneIndex", "索引文件不完整"));
    const auto *directory
        = reinterpret_cast<const uint64_t *>(static_cast<const char *>(map) + sizeof(TZoneIndexHeader));
    // Offsets rise and end at the labels' end: no look-up can read past it.
    uint64_t previous = 0;
    for (uint64_t bucket = 0; bucket <= buckets; ++bucket) {
        if (directory[bucket] < previous || directory[bucket] > header->labelBytes)
            return fail(QCoreApplication::translate("ZoneIndex", "索引文件已损坏"));
        previous = directory[bucket];
    }
    if (directory[0] != 0 || directory[buckets] != header->labelBytes)
        return fail(QCoreApplication::translate("ZoneIndex", "索引文件已损坏"));
    index->header_ = header;
    index->directory_ = directory;
    index->labels_ = reinterpret_cast<const unsigned char *>(directory + buckets + 1);
    index->shift_ = 64 - static_cast<int>(header->bucketBits);
    ::madvise(map, size, MADV_RANDOM);
    return index;
}

TZoneIndex::~TZoneIndex()
{
    if (map_)
        ::munmap(map_, size_);
}

// A bucket is a run of entries, each a length byte and then that many label bytes. Bytes are
// compared exactly, so case matters.
bool TZoneIndex::Contains(std::string_view label) const
{
    const uint64_t bucket = ZoneLabelHash(label) >> shift_;
    const unsigned char *at = labels_ + directory_[bucket];
    const unsigned char *end = labels_ + directory_[bucket + 1];
    while (at < end) {
        const size_t length = *at++;
        if (length > static_cast<size_t>(end - at))
            return false; // damaged: never read past the bucket
        if (length == label.size() && std::memcmp(at, label.data(), length) == 0)
            return true;
        at += length;
    }
    return false;
}

std::string TZoneIndex::Ext() const
{
    // A text that fills the whole field has no terminating null, hence the bounded length.
    return std::string(header_->ext, strnlen(header_->ext, sizeof header_->ext));
}

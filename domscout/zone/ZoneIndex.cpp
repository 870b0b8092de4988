#include "zone/ZoneIndex.h"

#include "util/ReadableFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

uint64_t ZoneLabelHash(std::string_view label)
{
    // Eight bytes a step (labels are short), then a 64-bit finaliser so that
    // the top bits, which choose the bucket, spread well.
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ (label.size() * 0xff51afd7ed558ccdull);
    size_t at = 0;
    while (at < label.size()) {
        uint64_t word = 0;
        const size_t take = std::min<size_t>(8, label.size() - at);
        std::memcpy(&word, label.data() + at, take);
        hash = (hash ^ word) * 0xbf58476d1ce4e5b9ull;
        hash ^= hash >> 29;
        at += take;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return hash;
}

uint32_t ZoneBucketBits(uint64_t labelCount)
{
    constexpr uint64_t kLabelsPerBucket = 4;
    uint32_t bits = 8;
    while (bits < 32 && (uint64_t{1} << bits) * kLabelsPerBucket < labelCount)
        ++bits;
    return bits;
}

std::unique_ptr<TZoneIndex> TZoneIndex::Open(const QString &path, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    // Mapped, not read: any size will do.
    int64_t fileSize = 0;
    const int fd = OpenRegularFile(path, std::numeric_limits<int64_t>::max(), TLinkRule::Refuse, &fileSize);
    if (fd < 0 && (errno == kNotRegularFile || errno == ELOOP))
        return fail(QCoreApplication::translate("ZoneIndex", "不是区域索引文件"));
    if (fd < 0)
        return fail(QCoreApplication::translate("ZoneIndex", "无法打开文件"));
    if (static_cast<uint64_t>(fileSize) < sizeof(TZoneIndexHeader)) {
        ::close(fd);
        return fail(QCoreApplication::translate("ZoneIndex", "不是区域索引文件"));
    }
    const size_t size = static_cast<size_t>(fileSize);
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return fail(QCoreApplication::translate("ZoneIndex", "无法读取文件"));
    std::unique_ptr<TZoneIndex> index(new TZoneIndex);
    index->map_ = map;
    index->size_ = size;
    const auto *header = static_cast<const TZoneIndexHeader *>(map);
    if (std::memcmp(header->magic, kZoneIndexMagic, sizeof kZoneIndexMagic) != 0)
        return fail(QCoreApplication::translate("ZoneIndex", "不是区域索引文件"));
    if (header->version != kZoneIndexVersion)
        return fail(QCoreApplication::translate("ZoneIndex", "索引来自其他版本的程序"));
    // Every label takes 2 to 256 bytes, and the bucket count follows from
    // the label count: a header cannot claim a directory its labels do not
    // need (a sparse file of zeros would pass every test of size alone).
    const uint64_t count = header->labelCount;
    if (header->bucketBits != ZoneBucketBits(count) || count > size / 2 || header->labelBytes < 2 * count
        || header->labelBytes > 256 * count)
        return fail(QCoreApplication::translate("ZoneIndex", "索引文件已损坏"));
    const uint64_t buckets = uint64_t{1} << header->bucketBits;
    const uint64_t directoryBytes = (buckets + 1) * sizeof(uint64_t);
    if (header->labelBytes > size || directoryBytes > size
        || sizeof(TZoneIndexHeader) + directoryBytes + header->labelBytes != size)
        return fail(QCoreApplication::translate("ZoneIndex", "索引文件不完整"));
    const auto *directory
        = reinterpret_cast<const uint64_t *>(static_cast<const char *>(map) + sizeof(TZoneIndexHeader));
    // The buckets between are checked as they are read.
    if (directory[0] != 0 || directory[buckets] != header->labelBytes)
        return fail(QCoreApplication::translate("ZoneIndex", "索引文件已损坏"));
    index->header_ = header;
    index->directory_ = directory;
    index->labels_ = reinterpret_cast<const unsigned char *>(directory + buckets + 1);
    index->labelBytes_ = header->labelBytes;
    index->shift_ = 64 - static_cast<int>(header->bucketBits);
    ::madvise(map, size, MADV_RANDOM);
    return index;
}

TZoneIndex::~TZoneIndex()
{
    if (map_)
        ::munmap(map_, size_);
}

bool TZoneIndex::Contains(std::string_view label) const
{
    return InBucket(ZoneLabelHash(label) >> shift_, label);
}

void TZoneIndex::ContainsEach(const std::string_view *labels, size_t count, bool *found) const
{
    // Each look-up waits twice on memory (the directory, then the labels).
    // A pipeline overlaps those waits: while one label is compared, the
    // labels of one a few places on and the directory entry of one further
    // on are already on their way.
    constexpr size_t kLabelsAhead = 6;
    constexpr size_t kDirectoryAhead = 12;
    constexpr size_t kStep = 256;
    uint64_t buckets[kStep + kDirectoryAhead];
    for (size_t base = 0; base < count; base += kStep) {
        const size_t step = std::min(kStep, count - base);
        const size_t known = std::min(step + kDirectoryAhead, count - base);
        for (size_t i = 0; i < known; ++i)
            buckets[i] = ZoneLabelHash(labels[base + i]) >> shift_;
        for (size_t i = 0; i < std::min(kDirectoryAhead, known); ++i)
            __builtin_prefetch(directory_ + buckets[i]);
        for (size_t i = 0; i < step; ++i) {
            if (i + kDirectoryAhead < known)
                __builtin_prefetch(directory_ + buckets[i + kDirectoryAhead]);
            if (i + kLabelsAhead < known)
                __builtin_prefetch(labels_ + directory_[buckets[i + kLabelsAhead]]);
            found[base + i] = InBucket(buckets[i], labels[base + i]);
        }
    }
}

bool TZoneIndex::InBucket(uint64_t bucket, std::string_view label) const
{
    const uint64_t first = directory_[bucket];
    const uint64_t last = directory_[bucket + 1];
    if (first > last || last > labelBytes_)
        return false; // damaged
    const unsigned char *at = labels_ + first;
    const unsigned char *end = labels_ + last;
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
    return std::string(header_->ext, strnlen(header_->ext, sizeof header_->ext));
}

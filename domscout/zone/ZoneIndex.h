#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The registered labels of one extension, as a zone import writes them:
// a header, a directory of 2^bucketBits + 1 offsets and the labels (a length
// byte, then the bytes) grouped by the top bits of their hash. A look-up
// reads one directory entry and compares the few labels of one bucket in
// full, so two labels with the same hash can never be mistaken for each
// other. The file is memory-mapped; its header is checked against the file's
// size and its own label count when opened, and each bucket's bounds when
// it is read, so no file can make an open or a look-up read more than its
// header honestly needs.
struct TZoneIndexHeader {
    char magic[8];
    uint32_t version;
    uint32_t bucketBits;
    uint64_t labelCount;
    uint64_t labelBytes;
    uint64_t serial;    // the zone's SOA serial; 0 when it had none
    int64_t sourceDate; // the zone file's date, seconds since 1970
    int64_t importedAt; // seconds since 1970
    char ext[24];       // NUL-padded
};

inline constexpr char kZoneIndexMagic[8] = {'D', 'S', 'Z', 'O', 'N', 'E', '1', '\n'};
inline constexpr uint32_t kZoneIndexVersion = 1;

// The hash the buckets are made of.
uint64_t ZoneLabelHash(std::string_view label);

// How many top bits of the hash choose the bucket for `labelCount` labels:
// a few labels a bucket, at least 2^8 buckets.
uint32_t ZoneBucketBits(uint64_t labelCount);

class TZoneIndex {
public:
    // The index at `path`, or null with `why` set (missing, not an index,
    // another version, cut short, inconsistent).
    static std::unique_ptr<TZoneIndex> Open(const QString &path, QString *why = nullptr);
    ~TZoneIndex();
    TZoneIndex(const TZoneIndex &) = delete;
    TZoneIndex &operator=(const TZoneIndex &) = delete;

    // `label` in lower case, as a query is made.
    bool Contains(std::string_view label) const;
    // The same for `count` labels at once, faster: the memory of several
    // look-ups is fetched at the same time.
    void ContainsEach(const std::string_view *labels, size_t count, bool *found) const;
    const TZoneIndexHeader &Header() const { return *header_; }
    std::string Ext() const;

private:
    TZoneIndex() = default;
    bool InBucket(uint64_t bucket, std::string_view label) const;

    void *map_ = nullptr;
    size_t size_ = 0;
    const TZoneIndexHeader *header_ = nullptr;
    const uint64_t *directory_ = nullptr;
    const unsigned char *labels_ = nullptr;
    uint64_t labelBytes_ = 0;
    int shift_ = 64;
};

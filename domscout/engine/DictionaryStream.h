#pragma once

#include "engine/DictionaryFile.h"
#include "util/WorkProgress.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>

// A dictionary file read entry by entry instead of whole, so that a run
// over millions of names holds one line at a time. The entries are exactly
// those ParseDictionaryText gives for the file's bytes, and Open refuses
// what it refuses.
class TDictionaryStream {
public:
    TDictionaryStream() = default;
    TDictionaryStream(const TDictionaryStream &) = delete;
    TDictionaryStream &operator=(const TDictionaryStream &) = delete;
    ~TDictionaryStream();

    // Opens the file, refusing what ReadDictionaryFile refuses (with the same
    // std::runtime_error texts), and counts its entries; `progress` hears of
    // every megabyte counted and may stop it (TWorkCancelled).
    void Open(const QString &path, const TWorkProgress &progress = {});
    int64_t Count() const { return count_; }
    // The file as Open found it, hashed from the very bytes the entries
    // come from.
    const TDictionaryFingerprint &Fingerprint() const { return fingerprint_; }
    // Entry number `index` (from 0); reading goes forward, an earlier index
    // starts over from the top. False past the last entry.
    bool Read(int64_t index, std::string &entry);

private:
    bool NextLine(std::string &line);
    void Rewind();
    void TakeFingerprint(int64_t size);

    std::FILE *file_ = nullptr;
    int64_t count_ = 0;
    TDictionaryFingerprint fingerprint_;
    int64_t next_ = 0; // the index NextLine gives next
    bool ended_ = false;
    bool utf8_ = true; // the whole file is UTF-8; else its entries are GBK
};

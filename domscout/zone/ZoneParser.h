#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads a zone in the DNS master-file format (RFC 1035, as ICANN's CZDS and
// the open ccTLD zones publish it) line by line and picks out the names
// registered under one extension: every "label.ext." that has NS records.
// Comments, $ORIGIN, $TTL, omitted owners, "@", relative names, records
// over several lines in parentheses, any letter case and all other record
// types are read; names below the second level, the zone's own NS records
// and labels no registry can hold are passed over. $INCLUDE is not followed.
//
// A record whose parentheses are still open after kMaxRecordLines lines (a
// stray "(") is broken: it is skipped and counted, and the lines after its
// first are read again as records of their own, so one bad line costs one
// record, not the rest of the zone.
class TZoneParser {
public:
    static constexpr size_t kMaxRecordLines = 64;

    explicit TZoneParser(std::string ext); // "com", or "com.cn"

    // Reads one line; the registered labels (lower case) of the NS records
    // of names directly under the extension that it completes are appended
    // to `labels` (several when a broken record's lines are read again).
    void Line(std::string_view line, std::vector<std::string> &labels);
    // The end of the zone: a record still open is broken.
    void Finish(std::vector<std::string> &labels);
    // The zone's serial, from its SOA record; 0 until one was read.
    uint64_t Serial() const { return serial_; }
    // Records skipped as broken.
    int64_t BrokenRecords() const { return brokenRecords_; }

private:
    std::optional<std::string> Read(std::string_view line);
    void SkipOpenRecord(std::vector<std::string> &labels);
    std::optional<std::string> Record(std::vector<std::string> tokens, bool ownerOmitted);
    std::string Absolute(const std::string &name) const;

    std::string ext_;    // "com."
    std::string origin_; // "com.", or as $ORIGIN sets it
    std::string lastOwner_;
    uint64_t serial_ = 0;
    int parentheses_ = 0;
    std::vector<std::string> pending_; // a record still open in parentheses
    bool pendingOwnerOmitted_ = false;
    std::vector<std::string> openRecordLines_; // the lines of `pending_`, as read
    int64_t brokenRecords_ = 0;
};

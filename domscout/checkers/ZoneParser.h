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
class TZoneParser {
public:
    explicit TZoneParser(std::string ext); // "com", or "com.cn"

    // The registered label (lower case) when this line completes an NS
    // record of a name directly under the extension.
    std::optional<std::string> Line(std::string_view line);
    // The zone's serial, from its SOA record; 0 until one was read.
    uint64_t Serial() const { return serial_; }

private:
    std::optional<std::string> Record(std::vector<std::string> tokens, bool ownerOmitted);
    std::string Absolute(const std::string &name) const;

    std::string ext_;    // "com."
    std::string origin_; // "com.", or as $ORIGIN sets it
    std::string lastOwner_;
    uint64_t serial_ = 0;
    int parentheses_ = 0;
    std::vector<std::string> pending_; // a record still open in parentheses
    bool pendingOwnerOmitted_ = false;
};

/*
 * Turns zone text into registered labels, one line at a time. Line passes the text to Read, which
 * splits it into fields, gathers a parenthesised record in pending_ until it closes, and hands
 * whole records to Record, which yields a label only for a suitable NS record. Origin, last owner
 * and parenthesis depth carry over between lines, so lines must arrive in file order, with Finish
 * after the last. Line also keeps the raw text of an open record, so that SkipOpenRecord can drop
 * its first line and feed the rest back through Line.
 */
#include "zone/ZoneParser.h"

#include "util/NameTools.h"
#include "util/TextTools.h"

#include <cctype>
#include <cstring>
#include <iterator>

namespace {

// Expects lower case, which Record has already applied to its tokens.
bool IsClass(const std::string &token)
{
    return token == "in" || token == "ch" || token == "hs" || token == "cs";
}

// A TTL: digits, or BIND's "1h30m" form.
bool IsTtl(const std::string &token)
{
    // The leading digit matters: the type "ds" consists only of unit letters and would otherwise
    // be skipped as a TTL.
    if (token.empty() || !std::isdigit(static_cast<unsigned char>(token.front())))
        return false;
    for (const char c : token) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && !std::strchr("smhdw", c))
            return false;
    }
    return true;
}

// Splits one line into fields, dropping its comment; quoted text stays one
// field, and parentheses are counted in `depth` (outside quotes).
std::vector<std::string> Fields(std::string_view line, int &depth)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool escaped = false;
    const auto flush = [&] {
        // Empty fields are never stored; Read relies on this when it looks at the first character
        // of the first field.
        if (!field.empty())
            fields.push_back(std::move(field));
        field.clear();
    };
    for (const char c : line) {
        if (escaped) {
            // The backslash and the character after it both stay in the field, so an escaped ";"
            // or space neither starts a comment nor splits the name.
            field += c;
            escaped = false;
        } else if (c == '\\') {
            field += c;
            escaped = true;
        } else if (quoted) {
            field += c;
            quoted = c != '"';
        } else if (c == '"') {
            field += c;
            quoted = true;
        } else if (c == ';') {
            break;
        } else if (c == '(' || c == ')') {
            flush();
            depth += c == '(' ? 1 : -1;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            flush();
        } else {
            field += c;
        }
    }
    flush();
    return fields;
}

} // namespace

TZoneParser::TZoneParser(std::string ext) : ext_(AsciiLower(ext) + "."), origin_(ext_)
{
}

std::string TZoneParser::Absolute(const std::string &name) const
{
    if (name == "@")
        return origin_;
    if (!name.empty() && name.back() == '.')
        return name;
    // Under origin "com.", "example" becomes "example.com."; the root origin adds just the dot, as
    // joining would give two.
    return origin_ == "." ? name + "." : name + "." + origin_;
}

void TZoneParser::Line(std::string_view line, std::vector<std::string> &labels)
{
    // Taken before Read, which changes the depth.
    const bool wasOpen = parentheses_ > 0;
    if (std::optional<std::string> label = Read(line))
        labels.push_back(std::move(*label));
    if (parentheses_ == 0) {
        openRecordLines_.clear();
        return;
    }
    if (!wasOpen)
        openRecordLines_.clear();
    openRecordLines_.emplace_back(line);
    // The 65th held line triggers the skip, leaving 64 to read again.
    if (openRecordLines_.size() > kMaxRecordLines)
        SkipOpenRecord(labels);
}

void TZoneParser::Finish(std::vector<std::string> &labels)
{
    // Read again, the held lines may open a record once more; at most
    // kMaxRecordLines rounds, each one line shorter.
    while (parentheses_ > 0)
        SkipOpenRecord(labels);
}

void TZoneParser::SkipOpenRecord(std::vector<std::string> &labels)
{
    ++brokenRecords_;
    std::vector<std::string> after;
    // The lines move to a local list first, because Line refills openRecordLines_ while they are
    // read again.
    if (!openRecordLines_.empty())
        after.assign(
            std::make_move_iterator(openRecordLines_.begin() + 1), std::make_move_iterator(openRecordLines_.end()));
    openRecordLines_.clear();
    pending_.clear();
    parentheses_ = 0;
    // Fewer lines than the limit: none of them can make a record too long.
    for (const std::string &line : after)
        Line(line, labels);
}

std::optional<std::string> TZoneParser::Read(std::string_view line)
{
    // Judged on the raw line, since Fields discards leading blanks.
    const bool ownerOmitted = !line.empty() && (line.front() == ' ' || line.front() == '\t');
    const bool continuing = parentheses_ > 0;
    std::vector<std::string> fields = Fields(line, parentheses_);
    if (parentheses_ < 0)
        parentheses_ = 0; // a stray ")": nothing to close
    if (continuing) {
        pending_.insert(pending_.end(), fields.begin(), fields.end());
        if (parentheses_ > 0)
            return std::nullopt;
        std::vector<std::string> record = std::move(pending_);
        pending_.clear();
        // Only the record's first line decides whether the owner was omitted; indentation of
        // continuation lines means nothing.
        return Record(std::move(record), pendingOwnerOmitted_);
    }
    if (fields.empty())
        return std::nullopt;
    if (fields.front().front() == '$') {
        // A relative $ORIGIN builds on the current one. It is lowered because owners are later
        // compared with the lower-case ext_.
        if (AsciiLower(fields.front()) == "$origin" && fields.size() > 1)
            origin_ = AsciiLower(Absolute(fields[1]));
        parentheses_ = 0;
        return std::nullopt; // $TTL; $INCLUDE is not followed
    }
    if (parentheses_ > 0) {
        pending_ = std::move(fields);
        pendingOwnerOmitted_ = ownerOmitted;
        return std::nullopt;
    }
    return Record(std::move(fields), ownerOmitted);
}

std::optional<std::string> TZoneParser::Record(std::vector<std::string> tokens, bool ownerOmitted)
{
    for (std::string &token : tokens)
        AsciiLowerInPlace(token);
    size_t at = 0;
    if (!ownerOmitted) {
        if (tokens.empty())
            return std::nullopt;
        // Remembered for every record type, not just NS, because the next line may omit its owner
        // and mean this one.
        lastOwner_ = Absolute(tokens[at++]);
    }
    // Up to a TTL and a class, in either order, before the type.
    for (int skipped = 0; skipped < 2 && at < tokens.size() && (IsTtl(tokens[at]) || IsClass(tokens[at])); ++skipped)
        ++at;
    if (at >= tokens.size())
        return std::nullopt;
    const std::string &type = tokens[at];
    if (type == "soa") {
        // The serial is the third field after the type: in "com. 900 in soa m r 1234", at is 3 and
        // the serial is token 6.
        if (at + 3 < tokens.size()) {
            const std::string &serial = tokens[at + 3];
            uint64_t value = 0;
            // Nineteen digits always fit in 64 bits; twenty might wrap.
            bool digits = !serial.empty() && serial.size() <= 19;
            for (const char c : serial) {
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
                value = value * 10 + static_cast<uint64_t>(c - '0');
            }
            if (digits)
                serial_ = value;
        }
        return std::nullopt;
    }
    // For "com." an owner needs at least 6 characters, as in "a.com."; this drops the zone's own
    // NS records and keeps head from being empty below.
    if (type != "ns" || lastOwner_.size() <= ext_.size() + 1 || !lastOwner_.ends_with(ext_))
        return std::nullopt;
    const std::string_view owner(lastOwner_);
    const std::string_view head = owner.substr(0, owner.size() - ext_.size());
    if (head.back() != '.')
        return std::nullopt; // "xcom." under "com."
    const std::string_view label = head.substr(0, head.size() - 1);
    if (label.find('.') != std::string_view::npos || !IsQueryableLabel(label))
        return std::nullopt; // below the second level, or escaped text
    // Copied, since the view points into lastOwner_, which the next record may overwrite. A name
    // with several NS records is returned once for each.
    return std::string(label);
}

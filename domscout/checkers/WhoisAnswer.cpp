#include "checkers/WhoisAnswer.h"

#include "checkers/RecordFacts.h"
#include "util/TextTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Sources: the throttled answers kept with the tests (whois-throttled/) and
// the registries' own documents; only texts seen from the server itself or
// attributed to it verbatim are listed.
const std::map<std::string, std::vector<std::string>, std::less<>> &ThrottleTable()
{
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {"com", {"whois database is currently down", "exceeded your quota of queries"}},
        {"net", {"whois database is currently down", "exceeded your quota of queries"}},
        {"org", {"limit exceeded"}},
        {"info", {"limit exceeded"}},
        {"mobi", {"limit exceeded"}},
        {"eu", {"still in grace period", "excessive querying"}},
        {"it", {"service temporarily unavailable"}},
        {"cn", {"queried interval is too short"}},
        {"hk", {"please maintain at least"}},
        {"me", {"rate limit exceeded"}},
        {"uk", {"whois query quota", "exceeded its quota"}},
        {"nz", {"440 request denied"}},
        {"fr", {"too many requests"}},
        {"ch", {"requests of this client are not permitted", "you have exceeded this limit"}},
        {"be", {"excessive querying", "maximum queries per hour", "ip address blocked"}},
        {"ru", {"excessive querying", "exceeded allowed connection rate", "you are not allowed to connect"}},
    };
    return table;
}

// Every throttle phrase known, checked for every extension: a registry that
// moved its service to another operator answers in the new operator's
// words. Besides the table's, those of registrars and registries outside it
// (GoDaddy, Tucows/OpenSRS, Network Solutions, name.com, Internet.bs,
// Upflare, ZDNS, SIDN, .ws), some known only from other clients' lists:
// a wrong match leaves a name undecided for now, a missed one could make a
// throttled name free.
const std::vector<std::string> &KnownThrottlePhrases()
{
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> all = {
            "number of allowed queries exceeded",
            "maximum daily connection limit reached",
            "whois lookup refused",
            "exceeded maximum connection limit",
            "ip address has reached rate limit",
            "too many connection attempts",
            "we are unable to process your request at this time",
            "exceeded the query limit",
            "please try your request again after",
            "your access is too fast",
            "you exceeded the maximum",
            "maximum number of requests per minute exceeded",
        };
        for (const auto &[ext, own] : ThrottleTable()) {
            for (const std::string &phrase : own) {
                if (std::find(all.begin(), all.end(), phrase) == all.end())
                    all.push_back(phrase);
            }
        }
        return all;
    }();
    return phrases;
}

// The wait a throttled answer names: "replenished in 50 seconds", "wait
// 7777777 seconds", "at least 10-second".
std::optional<std::chrono::seconds> NamedWait(const std::string &lowered)
{
    for (size_t at = lowered.find("second"); at != std::string::npos; at = lowered.find("second", at + 1)) {
        size_t end = at;
        while (end > 0 && (lowered[end - 1] == ' ' || lowered[end - 1] == '-'))
            --end;
        size_t start = end;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(lowered[start - 1])) || lowered[start - 1] == '.'))
            --start;
        if (start == end)
            continue;
        const double seconds = std::strtod(lowered.c_str() + start, nullptr);
        if (seconds >= 0 && seconds < 1e9)
            return BoundedServerWait(std::chrono::seconds(static_cast<long long>(std::ceil(seconds))));
    }
    return std::nullopt;
}

size_t NonBlankLines(std::string_view answer)
{
    const std::vector<std::string> lines = SplitTextLines(answer);
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string &line) { return !IsBlank(line); }));
}

// Text as phrases are looked for in it: UTF-8 (GBK converted), ASCII letters
// lowered, every run of blanks and tabs one blank, since registries align
// their columns each their own way. A GBK answer with a byte that does not
// decode (a stray byte, a last character cut in half) is still read as GBK
// around it, so that its free phrase is found.
std::string Matchable(std::string_view bytes)
{
    const std::optional<std::string> utf8 = TextAsUtf8(bytes);
    const std::string text = utf8 ? *utf8 : GbkToQString(bytes).toStdString();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out.push_back(c);
    }
    AsciiLowerInPlace(out);
    return out;
}

bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// The domain name a word of the answer stands for, without the quotes,
// brackets and punctuation around it; empty when it is none (a TLD, an IP
// address, a version number, any other word).
std::string_view DomainNameIn(std::string_view word)
{
    while (!word.empty() && std::string_view("\"'(<[").find(word.front()) != std::string_view::npos)
        word.remove_prefix(1);
    while (!word.empty() && std::string_view("\"')>],;:.").find(word.back()) != std::string_view::npos)
        word.remove_suffix(1);
    const size_t lastDot = word.rfind('.');
    if (lastDot == std::string_view::npos || word.front() == '.'
        || !std::all_of(word.begin(), word.end(), [](char c) { return IsNameByte(c) || c == '.'; })
        || std::none_of(word.begin() + static_cast<std::ptrdiff_t>(lastDot), word.end(),
            [](char c) { return c >= 'a' && c <= 'z'; }))
        return {};
    return word;
}

// What a line naming a domain as its subject is: a field of the record
// ("Domain Name: X", "domain: X", "域名：X"), or the server's word about the
// query ("Query: X", "查询: X", "query was: X", any field in a comment).
// Only a record field proves a record; an echo of the query does not.
enum class SubjectKind { Record, Echo };

struct Subject {
    SubjectKind kind;
    std::string name;
};

// The value of the field `key` on `line`: "key: value" (a full-width colon
// too, blanks before it allowed), or "key value" when the value is one word
// (a tab between them: SWITCH's "Domain name\tswitch.ch", JPRS's
// "[Domain Name]   X"). Empty when the value stands on the next line.
std::optional<std::string_view> FieldValue(std::string_view line, std::string_view key)
{
    if (!line.starts_with(key))
        return std::nullopt;
    std::string_view rest = line.substr(key.size());
    const bool blankAfterKey = rest.starts_with(' ');
    rest = TrimBlanks(rest);
    for (const std::string_view colon : {std::string_view(":"), std::string_view("\xEF\xBC\x9A")}) {
        if (rest.starts_with(colon))
            return TrimBlanks(rest.substr(colon.size()));
    }
    if (blankAfterKey && !rest.empty() && rest.find(' ') == std::string_view::npos)
        return rest;
    return std::nullopt;
}

// The domains the answer's lines name as their subject, in the order they
// come. Nominet and SWITCH write the key alone on its line and the value on
// the next.
std::vector<Subject> SubjectsOf(std::string_view matchable)
{
    struct Key {
        std::string_view text;
        SubjectKind kind;
    };
    static constexpr Key kKeys[] = {
        {"domain name", SubjectKind::Record}, {"domain_name", SubjectKind::Record}, {"domain", SubjectKind::Record},
        {"\xE5\x9F\x9F\xE5\x90\x8D", SubjectKind::Record}, // 域名
        {"[domain name]", SubjectKind::Record},
        {"[\xE3\x83\x89\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xB3\xE5\x90\x8D]", SubjectKind::Record}, // [ドメイン名]
        {"query", SubjectKind::Echo}, {"\xE6\x9F\xA5\xE8\xAF\xA2", SubjectKind::Echo},           // 查询
    };
    std::vector<Subject> subjects;
    const std::vector<std::string> lines = SplitTextLines(matchable);
    for (size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = TrimBlanks(lines[index]);
        bool comment = false;
        while (!line.empty() && std::string_view("%#>*").find(line.front()) != std::string_view::npos) {
            comment = true;
            line = TrimBlanks(line.substr(1));
        }
        // JPRS letters its lines: "a. [Domain Name]".
        if (line.size() > 3 && line[0] >= 'a' && line[0] <= 'z' && line.substr(1, 2) == ". ")
            line = line.substr(3);
        std::optional<std::string_view> value;
        SubjectKind kind = SubjectKind::Echo;
        for (const Key &key : kKeys) {
            if ((value = FieldValue(line, key.text))) {
                kind = comment ? SubjectKind::Echo : key.kind;
                break;
            }
        }
        if (!value) {
            constexpr std::string_view kQueryWas = "query was:";
            if (const size_t at = line.find(kQueryWas); at != std::string_view::npos)
                value = TrimBlanks(line.substr(at + kQueryWas.size()));
        }
        if (!value)
            continue;
        if (value->empty()) {
            while (index + 1 < lines.size() && IsBlank(lines[index + 1]))
                ++index;
            if (index + 1 < lines.size())
                value = TrimBlanks(lines[index + 1]);
        }
        const std::string_view named = DomainNameIn(value->substr(0, value->find(' ')));
        if (!named.empty())
            subjects.push_back({kind, std::string(named)});
    }
    return subjects;
}

enum class FreeReading { NotFree, Free, AboutAnotherName };

// Whether `phrase` says the name is free: it stands somewhere other than
// inside the value of a "Key: value" line (nothing before it on its line
// holds a colon, unless the key is a status), on a line that names no other
// domain ('No match for "OTHER.COM".').
FreeReading ReadFreePhrase(std::string_view matchable, std::string_view phrase, std::string_view domainName)
{
    if (phrase.empty())
        return FreeReading::NotFree;
    for (size_t at = matchable.find(phrase); at != std::string_view::npos; at = matchable.find(phrase, at + 1)) {
        const size_t lineBreak = at == 0 ? std::string_view::npos : matchable.find_last_of("\r\n", at - 1);
        const size_t lineStart = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
        // A phrase in the value of some field ("Reseller: Domain not found.")
        // says nothing of the name; in a status field it does.
        const std::string_view before = matchable.substr(lineStart, at - lineStart);
        if (const size_t colon = before.rfind(':');
            colon != std::string_view::npos && before.substr(0, colon).find("status") == std::string_view::npos)
            continue;
        const size_t lineEnd = std::min(matchable.find_first_of("\r\n", at), matchable.size());
        std::string_view rest = matchable.substr(lineStart, lineEnd - lineStart);
        while (!rest.empty()) {
            const size_t wordEnd = std::min(rest.find(' '), rest.size());
            const std::string_view named = DomainNameIn(rest.substr(0, wordEnd));
            if (!named.empty() && !IsSameDomainName(named, domainName))
                return FreeReading::AboutAnotherName;
            rest.remove_prefix(std::min(wordEnd + 1, rest.size()));
        }
        return FreeReading::Free;
    }
    return FreeReading::NotFree;
}

} // namespace

const std::vector<std::string> &DefaultThrottlePhrases(std::string_view ext)
{
    static const std::vector<std::string> none;
    const auto found = ThrottleTable().find(AsciiLower(ext));
    return found == ThrottleTable().end() ? none : found->second;
}

size_t FindWholeName(std::string_view loweredText, std::string_view name, size_t from)
{
    if (name.empty())
        return std::string_view::npos;
    const std::string lowered = AsciiLower(name);
    for (size_t at = loweredText.find(lowered, from); at != std::string_view::npos;
         at = loweredText.find(lowered, at + 1)) {
        const size_t end = at + lowered.size();
        const bool cleanStart = at == 0 || !(IsNameByte(loweredText[at - 1]) || loweredText[at - 1] == '.');
        const bool longerName = end < loweredText.size()
            && (IsNameByte(loweredText[end])
                || (loweredText[end] == '.' && end + 1 < loweredText.size() && IsNameByte(loweredText[end + 1])));
        if (cleanStart && !longerName)
            return at;
    }
    return std::string_view::npos;
}

bool IsSameDomainName(std::string_view one, std::string_view other)
{
    const auto withoutFinalDot = [](std::string_view name) {
        return !name.empty() && name.back() == '.' ? name.substr(0, name.size() - 1) : name;
    };
    return AsciiLower(withoutFinalDot(one)) == AsciiLower(withoutFinalDot(other));
}

Outcome ClassifyWhoisAnswer(std::string_view answer, std::string_view domainName, std::string_view freePhrase,
    const std::vector<std::string> &throttlePhrases)
{
    if (IsBlank(answer))
        return Outcome::Unreachable(ReasonCode::Empty);
    const std::string text = Matchable(answer);
    for (const std::vector<std::string> *phrases : {&KnownThrottlePhrases(), &throttlePhrases}) {
        for (const std::string &phrase : *phrases) {
            if (!IsBlank(phrase) && text.find(Matchable(TrimBlanks(phrase))) != std::string::npos)
                return Outcome::Throttled(ReasonCode::Throttled, NamedWait(text));
        }
    }
    bool recordOfTheName = false;
    for (const Subject &subject : SubjectsOf(text)) {
        if (!IsSameDomainName(subject.name, domainName))
            return Outcome::Unreadable(ReasonCode::OtherName);
        switch (subject.kind) {
        case SubjectKind::Record:
            recordOfTheName = true;
            break;
        case SubjectKind::Echo:
            break;
        }
    }
    switch (ReadFreePhrase(text, Matchable(TrimBlanks(freePhrase)), domainName)) {
    case FreeReading::Free:
        return Outcome::Free();
    case FreeReading::AboutAnotherName:
        return Outcome::Unreadable(ReasonCode::OtherName);
    case FreeReading::NotFree:
        break;
    }
    if (recordOfTheName) {
        // A record is several lines; one that ends after its first line was
        // cut off.
        if (NonBlankLines(answer) < 2)
            return Outcome::Passing(ReasonCode::Cut);
        const TRecordFacts facts = WhoisRecordFacts(answer);
        return Outcome::Taken(facts.expiryDate, facts.ending);
    }
    return Outcome::Unreadable(ReasonCode::Unreadable);
}

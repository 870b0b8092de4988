/*
 * Reads a port-43 record line by line for its expiry date and ending state. WhoisRecordFacts
 * splits each line at its first colon, hands status values to EndingStateOf, and ranks expiry
 * lines by their key's place in kExpiryKeys.
 */
#include "checkers/RecordFacts.h"

#include "util/TextTools.h"

#include <QDate>

namespace {

// Keys of expiry lines, the registry's own first.
constexpr const char *kExpiryKeys[] = {"registry expiry date", "expiry date", "expiration date",
    "domain expiration date", "expires on", "expires", "expire date", "expiration time", "domain expires", "paid-till",
    "renewal", "domain currently expires", "registrar registration expiration date"};

} // namespace

ReasonCode EndingStateOf(std::string_view status)
{
    // Without case, blanks, "_" and "-", "redemptionPeriod" and "redemption period" become the
    // same "redemptionperiod". The searches below look for a substring, so text after the status
    // does no harm.
    std::string squeezed;
    for (const char c : AsciiLower(status)) {
        if (c != ' ' && c != '_' && c != '-')
            squeezed.push_back(c);
    }
    if (squeezed.find("redemptionperiod") != std::string::npos)
        return ReasonCode::Redemption;
    if (squeezed.find("pendingdelete") != std::string::npos)
        return ReasonCode::PendingDelete;
    return ReasonCode::None;
}

TRecordFacts WhoisRecordFacts(std::string_view answer)
{
    TRecordFacts facts;
    // Starts one past the last key, so that any listed key can win at first.
    size_t bestKey = std::size(kExpiryKeys);
    for (const std::string &line : SplitTextLines(answer)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = AsciiLower(TrimBlanks(std::string_view(line).substr(0, colon)));
        // Only the first colon splits the line, so a time such as 11:35:07 stays whole in the
        // value.
        const std::string_view value = std::string_view(line).substr(colon + 1);
        if (key.find("status") != std::string::npos) {
            const ReasonCode ending = EndingStateOf(value);
            // Redemption says more than a pending delete that comes with it.
            if (ending != ReasonCode::None && facts.ending != ReasonCode::Redemption)
                facts.ending = ending;
            continue;
        }
        // Only keys ranked above the one already used are tried. A registrar's line (index 12) is
        // replaced by a later "registry expiry date" (index 0), after which no line is looked at;
        // of two lines with equal keys the first with a date stays.
        for (size_t k = 0; k < bestKey; ++k) {
            if (key != kExpiryKeys[k])
                continue;
            // A value that holds no date leaves bestKey alone, so a lower-ranked line can still
            // supply one.
            if (const double date = ParseRecordDate(value); date != 0) {
                facts.expiryDate = date;
                bestKey = k;
            }
            break;
        }
    }
    return facts;
}

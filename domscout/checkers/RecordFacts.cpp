#include "checkers/RecordFacts.h"

#include "util/TextTools.h"

#include <QDate>

#include <array>
#include <regex>

namespace {

int MonthOf(const std::string &name)
{
    static constexpr std::array<const char *, 12> kMonths
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string lowered = AsciiLower(name);
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (lowered.size() >= 3 && lowered.compare(0, 3, kMonths[i]) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

double DaysOf(int year, int month, int day)
{
    return ExpiryDaysOf(QDate(year, month, day));
}

// Keys of expiry lines, the registry's own first.
constexpr const char *kExpiryKeys[] = {"registry expiry date", "expiry date", "expiration date",
    "domain expiration date", "expires on", "expires", "expire date", "expiration time", "domain expires", "paid-till",
    "renewal", "domain currently expires", "registrar registration expiration date"};

} // namespace

double ExpiryDaysOf(const QDate &date)
{
    return date.isValid() ? static_cast<double>(QDate(1899, 12, 30).daysTo(date)) : 0;
}

QDate ExpiryDateOf(double days)
{
    return days == 0 ? QDate() : QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
}

double ParseRecordDate(std::string_view text)
{
    const std::string value(text);
    std::smatch match;
    static const std::regex yearFirst(R"((\d{4})[-./](\d{1,2})[-./](\d{1,2}))");
    static const std::regex dayMonthName(R"((\d{1,2})[-./ ]([A-Za-z]{3,9})[-./ ](\d{4}))");
    static const std::regex dayFirst(R"((\d{1,2})[-./](\d{1,2})[-./](\d{4}))");
    static const std::regex monthNameDay(R"(([A-Za-z]{3}) +(\d{1,2}) [\d:]+(?: [A-Za-z]+)? (\d{4}))");
    if (std::regex_search(value, match, yearFirst))
        return DaysOf(std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]));
    if (std::regex_search(value, match, dayMonthName) && MonthOf(match[2]))
        return DaysOf(std::stoi(match[3]), MonthOf(match[2]), std::stoi(match[1]));
    if (std::regex_search(value, match, dayFirst))
        return DaysOf(std::stoi(match[3]), std::stoi(match[2]), std::stoi(match[1]));
    if (std::regex_search(value, match, monthNameDay) && MonthOf(match[1]))
        return DaysOf(std::stoi(match[3]), MonthOf(match[1]), std::stoi(match[2]));
    return 0;
}

ReasonCode EndingStateOf(std::string_view status)
{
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
    size_t bestKey = std::size(kExpiryKeys);
    for (const std::string &line : SplitTextLines(answer)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = AsciiLower(TrimBlanks(std::string_view(line).substr(0, colon)));
        const std::string_view value = std::string_view(line).substr(colon + 1);
        if (key.find("status") != std::string::npos) {
            const ReasonCode ending = EndingStateOf(value);
            // Redemption says more than a pending delete that comes with it.
            if (ending != ReasonCode::None && facts.ending != ReasonCode::Redemption)
                facts.ending = ending;
            continue;
        }
        for (size_t k = 0; k < bestKey; ++k) {
            if (key != kExpiryKeys[k])
                continue;
            if (const double date = ParseRecordDate(value); date != 0) {
                facts.expiryDate = date;
                bestKey = k;
            }
            break;
        }
    }
    return facts;
}

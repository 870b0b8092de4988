#include "checkers/RecordDate.h"

#include "util/TextTools.h"

#include <QDate>

#include <array>
#include <optional>

namespace {

// A date field is a few dozen bytes; a registry that sends more (a value
// padded with thousands of blanks) gets its first bytes read, no more.
constexpr size_t kLongestDateField = 100;

int MonthOf(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kMonths
        = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (name.size() < 3)
        return 0;
    const std::string lowered = AsciiLower(name.substr(0, 3));
    for (size_t i = 0; i < kMonths.size(); ++i) {
        if (lowered == kMonths[i])
            return static_cast<int>(i) + 1;
    }
    return 0;
}

double DaysOf(int year, int month, int day)
{
    return ExpiryDaysOf(QDate(year, month, day));
}

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Reads a date field without backtracking: each pattern is tried at each
// byte, every step of it taking a bounded run of bytes, so no field however
// long or odd costs more than a few passes over its first bytes.
class DateReader {
public:
    explicit DateReader(std::string_view text) : text_(text) { }

    // The first place `pattern` matches, in the order the bytes come.
    template <typename Pattern> std::optional<CalendarDay> Find(Pattern pattern) const
    {
        for (size_t at = 0; at < text_.size(); ++at) {
            if (const std::optional<CalendarDay> date = (this->*pattern)(at))
                return date;
        }
        return std::nullopt;
    }

    // 2020-08-04, 2015.03.05, 2015/04/28, and Korean "2026. 08. 13.".
    std::optional<CalendarDay> YearFirst(size_t at) const
    {
        CalendarDay date;
        if (!Number(at, 4, 4, date.year) || !Separator(at, false) || !Number(at, 1, 2, date.month)
            || !Separator(at, false) || !Number(at, 1, 2, date.day))
            return std::nullopt;
        return date;
    }

    // 31-Jul-2014, 21-March-2015, 13 Aug 2026.
    std::optional<CalendarDay> DayMonthName(size_t at) const
    {
        CalendarDay date;
        std::string_view name;
        if (!Number(at, 1, 2, date.day) || !Separator(at, true) || !Letters(at, 3, 9, name) || !Separator(at, true)
            || !Number(at, 4, 4, date.year))
            return std::nullopt;
        date.month = MonthOf(name);
        return date.month ? std::optional(date) : std::nullopt;
    }

    // 30/12/2017, 13.08.2026, 03-04-2020: the day first.
    std::optional<CalendarDay> DayFirst(size_t at) const
    {
        CalendarDay date;
        if (!Number(at, 1, 2, date.day) || !Separator(at, false) || !Number(at, 1, 2, date.month)
            || !Separator(at, false) || !Number(at, 4, 4, date.year))
            return std::nullopt;
        return date;
    }

    // "Fri Apr 18 23:59:59 GMT 2014", "Aug 13 04:00:00 2026".
    std::optional<CalendarDay> MonthNameDay(size_t at) const
    {
        CalendarDay date;
        std::string_view name;
        if (!Letters(at, 3, 3, name, false) || !Blanks(at) || !Number(at, 1, 2, date.day) || !Byte(at, ' ')
            || !TimeOfDay(at))
            return std::nullopt;
        // An optional zone name stands between the time and the year.
        size_t afterZone = at;
        std::string_view zone;
        if (!(Byte(afterZone, ' ') && Letters(afterZone, 1, text_.size(), zone) && Byte(afterZone, ' ')
                && Number(afterZone, 4, 4, date.year))
            && !(Byte(at, ' ') && Number(at, 4, 4, date.year)))
            return std::nullopt;
        date.month = MonthOf(name);
        return date.month ? std::optional(date) : std::nullopt;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // `fewest` to `most` digits at `at`; more digits after them are left
    // for what follows (which then fails on a digit).
    bool Number(size_t &at, size_t fewest, size_t most, int &value) const
    {
        size_t end = at;
        value = 0;
        while (end < text_.size() && end - at < most && IsDigit(text_[end]))
            value = value * 10 + (text_[end++] - '0');
        if (end - at < fewest)
            return false;
        at = end;
        return true;
    }

    // A run of `fewest` to `most` letters that a non-letter ends (with
    // `whole`), or just the first `most` letters (without).
    bool Letters(size_t &at, size_t fewest, size_t most, std::string_view &run, bool whole = true) const
    {
        size_t end = at;
        while (end < text_.size() && end - at < most && IsLetter(text_[end]))
            ++end;
        if (end - at < fewest || (whole && end < text_.size() && IsLetter(text_[end])))
            return false;
        run = text_.substr(at, end - at);
        at = end;
        return true;
    }

    // "-", "." or "/" (or a blank, between a day and a month's name), and
    // the blanks Korean registries write after a dot.
    bool Separator(size_t &at, bool blankToo) const
    {
        if (at >= text_.size())
            return false;
        const char c = text_[at];
        if (c == ' ' && blankToo) {
            ++at;
            return true;
        }
        if (c != '-' && c != '.' && c != '/')
            return false;
        ++at;
        if (!blankToo) {
            while (at < text_.size() && text_[at] == ' ')
                ++at;
        }
        return true;
    }

    bool Byte(size_t &at, char wanted) const
    {
        if (at >= text_.size() || text_[at] != wanted)
            return false;
        ++at;
        return true;
    }

    bool Blanks(size_t &at) const
    {
        const size_t start = at;
        while (at < text_.size() && text_[at] == ' ')
            ++at;
        return at > start;
    }

    // 23:59:59, as digits and colons.
    bool TimeOfDay(size_t &at) const
    {
        const size_t start = at;
        while (at < text_.size() && (IsDigit(text_[at]) || text_[at] == ':'))
            ++at;
        return at > start;
    }

    std::string_view text_;
};

} // namespace

double ParseRecordDate(std::string_view text)
{
    const DateReader reader(TrimBlanks(text).substr(0, kLongestDateField));
    // The patterns in order of trust: a year first is never ambiguous.
    for (const auto pattern :
        {&DateReader::YearFirst, &DateReader::DayMonthName, &DateReader::DayFirst, &DateReader::MonthNameDay}) {
        if (const std::optional<CalendarDay> date = reader.Find(pattern))
            return DaysOf(date->year, date->month, date->day);
    }
    return 0;
}

double ExpiryDaysOf(const QDate &date)
{
    return date.isValid() ? static_cast<double>(QDate(1899, 12, 30).daysTo(date)) : 0;
}

QDate ExpiryDateOf(double days)
{
    return days == 0 ? QDate() : QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
}

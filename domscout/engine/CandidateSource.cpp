// GetNextName: the candidate source of a search run.
#include "engine/pDM_Common.h"

#include "checkers/NameTools.h"
#include "checkers/TextTools.h"

#include <climits>

namespace {

constexpr int kRandomDraws = 100;
// Sequential names that cannot be queried, one after the other, that end a
// run: past this the rules (a custom character that no domain name holds)
// give nothing usable, and counting on would hold the main thread.
constexpr int64_t kSequentialSkipsInARow = 1000000;

} // namespace

bool TDM_Common::GetNextName(std::string &Name)
{
    std::lock_guard guard(SourceLock);
    int64_t skippedInARow = 0;
    for (;;) {
        bool more = false;
        switch (SearchMode) {
        case 0:
            more = NextRandomName(Name);
            break;
        case 1:
            more = NextSequentialName(Name);
            break;
        case 2:
            more = NextListName(Dictionary, Name);
            break;
        case 3:
            more = NextListName(WordList, Name);
            break;
        default:
            break;
        }
        if (!more)
            return false;
        if (IsQueryableLabel(Name))
            return true;
        // Never sent to a server, never filed: counted for the end of the run.
        ++SkippedCount;
        ++skippedInARow;
        if ((SearchMode == 0 && skippedInARow >= kRandomDraws)
            || (SearchMode == 1 && skippedInARow >= kSequentialSkipsInARow))
            return false;
    }
}

bool TDM_Common::NextRandomName(std::string &Name)
{
    // Letters keep their case in this mode.
    std::string label;
    bool fresh = false;
    for (int draw = 0; draw < kRandomDraws && !fresh; ++draw) {
        const std::string body = RandomName(NameLength, RepeatCount, CharKind, CustomChars);
        label = std::string(TrimBlanks(Prefix + body + Suffix));
        fresh = !DrawnNames.ContainsIgnoringCase(label);
    }
    // The last draw is remembered even when it repeated an earlier one.
    DrawnNames.Append(label);
    Name = std::move(label);
    return fresh;
}

bool TDM_Common::NextSequentialName(std::string &Name)
{
    int base = 10;
    std::string_view digits = "0123456789";
    std::string_view pad = "0";
    switch (Alphabet) {
    case 0:
        break;
    case 1:
        base = 26;
        digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        pad = "A";
        break;
    case 2:
        base = 36;
        digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        break;
    default:
        base = static_cast<int>(CustomChars.size());
        digits = CustomChars;
        pad = digits.substr(0, 1);
        break;
    }
    // The counter cannot pass the largest signed 32-bit value: the run ends there.
    if (Position == INT32_MAX || base < 1)
        return false;

    const std::string body = IntToBaseStr(Position, NameLength, base, digits, pad);
    if (static_cast<long long>(body.size()) > NameLength)
        return false;

    Name = Prefix + RepeatBody(body) + Suffix;
    AsciiLowerInPlace(Name);
    ++Position;
    return true;
}

bool TDM_Common::NextListName(const std::vector<std::string> &list, std::string &Name)
{
    if (Position < 0 || static_cast<size_t>(Position) >= list.size())
        return false;
    Name = Prefix + RepeatBody(list[static_cast<size_t>(Position)]) + Suffix;
    AsciiLowerInPlace(Name);
    ++Position;
    return true;
}

std::string TDM_Common::RepeatBody(const std::string &body) const
{
    if (RepeatCount <= 0)
        return body;
    std::string repeated;
    repeated.reserve(body.size() * static_cast<size_t>(RepeatCount));
    for (int i = 0; i < RepeatCount; ++i)
        repeated += body;
    return repeated;
}

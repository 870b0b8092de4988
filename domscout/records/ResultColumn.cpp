/*
 * Picks a result list's columns by its verdict. The arrays are constants with static storage, so
 * the returned span stays valid for the whole run and the caller owns nothing.
 */
#include "records/ResultColumn.h"

#include <array>

namespace {

constexpr std::array kFreeColumns = {ResultColumn::Name, ResultColumn::Length, ResultColumn::RegisterHint,
    ResultColumn::ExtrasHint, ResultColumn::Filler};
constexpr std::array kTakenColumns = {ResultColumn::Name, ResultColumn::Length, ResultColumn::Expiry,
    ResultColumn::OpenSiteHint, ResultColumn::ExtrasHint, ResultColumn::Filler};
constexpr std::array kUndecidedColumns
    = {ResultColumn::Name, ResultColumn::Length, ResultColumn::Reason, ResultColumn::Tries, ResultColumn::Filler};

} // namespace

std::span<const ResultColumn> ColumnsOf(Verdict holds)
{
    switch (holds) {
    case Verdict::Free:
        return kFreeColumns;
    case Verdict::Taken:
        return kTakenColumns;
    case Verdict::Unknown:
        break;
    }
    // Unknown arrives here by its break, as would a value outside the enum.
    return kUndecidedColumns;
}

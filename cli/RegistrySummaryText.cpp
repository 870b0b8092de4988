/*
 * Lays the registry reports out as a text table in two passes. The first turns the headings and
 * reports into finished cells; the second pads each cell to the widest of its column. Widths are
 * terminal columns, not bytes, because translated words may hold wide characters.
 */
#include "RegistrySummaryText.h"

#include "CliText.h"
#include "TerminalColumns.h"

#include "engine/RegistryWaits.h"
#include "util/TextTools.h"

#include <algorithm>
#include <array>

namespace {

std::string StateWord(RegistryState state)
{
    // Without a default label a compiler can warn about a state that has no case; the return below
    // covers values outside the enum.
    switch (state) {
    case RegistryState::Healthy:
        return CliText(QT_TRANSLATE_NOOP("Cli", "healthy"));
    case RegistryState::Throttled:
        return CliText(QT_TRANSLATE_NOOP("Cli", "throttled"));
    case RegistryState::Failing:
        return CliText(QT_TRANSLATE_NOOP("Cli", "failing"));
    case RegistryState::Down:
        return CliText(QT_TRANSLATE_NOOP("Cli", "down"));
    }
    return {};
}

} // namespace

std::string RegistrySummaryText(const TRegistryReports &reports)
{
    if (reports.empty())
        return {};
    constexpr size_t kColumns = 7;
    using Row = std::array<std::string, kColumns>;
    // The headings are row 0, so they count towards the widths too. Their order must match the
    // cells pushed below and the column numbers in rightAligned.
    std::vector<Row> rows{{CliText(QT_TRANSLATE_NOOP("Cli", "registry")), CliText(QT_TRANSLATE_NOOP("Cli", "server")),
        CliText(QT_TRANSLATE_NOOP("Cli", "state")), CliText(QT_TRANSLATE_NOOP("Cli", "answers")),
        CliText(QT_TRANSLATE_NOOP("Cli", "undecided")), CliText(QT_TRANSLATE_NOOP("Cli", "pace")),
        CliText(QT_TRANSLATE_NOOP("Cli", "problem"))}};
    // Text is escaped before it is measured, so the widths are those of what is printed.
    for (const TRegistryReport &report : reports)
        rows.push_back({EscapeControls(report.registry, true), EscapeControls(report.server, true),
            StateWord(report.state), std::to_string(report.answers), std::to_string(report.undecided),
            RegistryPaceText(report.gapMs), EscapeControls(report.problem, true)});
    std::array<size_t, kColumns> widths{};
    for (const Row &row : rows) {
        for (size_t column = 0; column < kColumns; ++column)
            widths[column] = std::max(widths[column], TerminalColumns(row[column]));
    }
    // Counts and pace stand right; the problem, last, is not padded.
    const auto rightAligned = [](size_t column) { return column >= 3 && column <= 5; };
    std::string text;
    for (const Row &row : rows) {
        std::string line;
        for (size_t column = 0; column < kColumns; ++column) {
            // Cannot underflow: the width is the maximum over these same rows. In a column 7 wide,
            // "down" gets 3 spaces.
            const std::string padding(widths[column] - TerminalColumns(row[column]), ' ');
            if (column > 0)
                line += "  ";
            if (rightAligned(column))
                line += padding + row[column];
            else if (column + 1 < kColumns)
                line += row[column] + padding;
            else
                line += row[column];
        }
        // A row with an empty problem would otherwise end in the two-space separator.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

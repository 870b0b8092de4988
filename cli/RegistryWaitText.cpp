/*
 * Sums up the registries that hold a run back in one short phrase. A single pass over the reports
 * writes out the first down registries and counts the others by state. The parts then follow in a
 * fixed order, down, throttled, failing, and are joined behind a "waiting" prefix.
 */
#include "RegistryWaitText.h"

#include "CliText.h"

#include "engine/RegistryWaits.h"

#include <algorithm>
#include <vector>

namespace {

// The down registries the wait text names before it only counts the rest.
constexpr size_t kDownNamed = 2;

std::string ProbeDelayText(std::chrono::milliseconds delay)
{
    // Rounded up to whole seconds, with a negative delay taken as 0: 29001 ms shows as 30 s, and 1
    // ms as 1 s rather than 0 s.
    const int64_t seconds = (std::max<int64_t>(delay.count(), 0) + 999) / 1000;
    // Up to 119 the text stays in seconds. From 120 on it is in minutes, rounded up again: 121 s
    // gives (121 + 59) / 60 = 3 min.
    if (seconds < 120)
        return CliText(QT_TRANSLATE_NOOP("Cli", "%1 s"), seconds);
    return CliText(QT_TRANSLATE_NOOP("Cli", "%1 min"), (seconds + 59) / 60);
}

} // namespace

std::string RegistryWaitText(const TRegistryReports &reports)
{
    std::vector<std::string> parts;
    size_t down = 0;
    int64_t throttled = 0;
    int64_t failing = 0;
    for (const TRegistryReport &report : reports) {
        switch (report.state) {
        case RegistryState::Down:
            // Counts every down registry, named or not, so the remainder can be worked out after
            // the loop: with 5 down, 2 are named and "3 more down" follows.
            if (down++ < kDownNamed) {
                parts.push_back(report.nextProbeIn
                        ? CliText(QT_TRANSLATE_NOOP("Cli", "%1 down, next probe in %2"), RegistryShownName(report),
                            ProbeDelayText(*report.nextProbeIn))
                        : CliText(QT_TRANSLATE_NOOP("Cli", "%1 down"), RegistryShownName(report)));
            }
            break;
        case RegistryState::Throttled:
            ++throttled;
            break;
        case RegistryState::Failing:
            ++failing;
            break;
        case RegistryState::Healthy:
            break;
        }
    }
    if (down > kDownNamed)
        parts.push_back(CliText(QT_TRANSLATE_NOOP("Cli", "%1 more down"), down - kDownNamed));
    // English counts its registries; the two texts are one in languages that do not.
    if (throttled == 1)
        parts.push_back(CliText(QT_TRANSLATE_NOOP("Cli", "%1 registry throttled"), throttled));
    else if (throttled > 1)
        parts.push_back(CliText(QT_TRANSLATE_NOOP("Cli", "%1 registries throttled"), throttled));
    if (failing == 1)
        parts.push_back(CliText(QT_TRANSLATE_NOOP("Cli", "%1 registry failing"), failing));
    else if (failing > 1)
        parts.push_back(CliText(QT_TRANSLATE_NOOP("Cli", "%1 registries failing"), failing));
    // Must come before parts.front(), which needs at least one part.
    if (parts.empty())
        return {};
    std::string list = parts.front();
    // Joined through a translatable pattern, so a language can use its own separator.
    for (size_t i = 1; i < parts.size(); ++i)
        list = CliText(QT_TRANSLATE_NOOP("Cli", "%1; %2"), list, parts[i]);
    return CliText(QT_TRANSLATE_NOOP("Cli", "waiting: %1"), list);
}

/*
 * Puts a run's progress together from left to right: the count done, the total if known, the rate
 * rounded to a whole number, and the time left if known.
 */
#include "ProgressText.h"

#include "CliText.h"

#include <cmath>

namespace {

// Seconds cut into units, with hours only from 3600 on: 3725 gives 1h2m5s, 3599 gives 59m59s.
std::string TimeLeftText(std::chrono::seconds left)
{
    const int64_t seconds = left.count();
    if (seconds >= 3600)
        return CliText(QT_TRANSLATE_NOOP("Cli", "%1h%2m%3s"), seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return CliText(QT_TRANSLATE_NOOP("Cli", "%1m%2s"), seconds / 60, seconds % 60);
}

} // namespace

std::string ProgressText(const TRunProgress &progress)
{
    std::string text = std::to_string(progress.Done());
    if (const std::optional<int64_t> total = progress.Total())
        text += "/" + std::to_string(*total);
    text += " " + CliText(QT_TRANSLATE_NOOP("Cli", "%1/s"), static_cast<int64_t>(std::llround(progress.Rate())));
    if (const std::optional<std::chrono::seconds> left = progress.TimeLeft())
        text += " " + CliText(QT_TRANSLATE_NOOP("Cli", "ETA %1"), TimeLeftText(*left));
    return text;
}

/*
 * Turns a set of registry reports into a pace label, a JSON document, problem lines and one wait
 * line. For the wait line, Severity drops the reports that hold nothing up and ranks the rest,
 * WaitOf words each one, and Filled joins the pieces through translated patterns. Only the set of
 * problems already said is kept between calls.
 */
#include "engine/RegistryWaits.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

QString Utf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::string RegistryShownName(const TRegistryReport &report)
{
    return report.server.empty() ? report.registry : report.server;
}

std::string RegistryPaceText(double gapMs)
{
    // Written as a negation so that NaN lands here too, along with zero and negative gaps.
    if (!(gapMs > 0))
        return "-";
    const double perSecond = 1000.0 / gapMs;
    char text[32];
    // Precision follows size: 250 ms gives 4.0, trimmed to 4 below, 400 ms gives 2.5, and 20000 ms
    // gives 0.05, which one decimal could not show.
    if (perSecond >= 10)
        std::snprintf(text, sizeof text, "%.0f", perSecond);
    else if (perSecond >= 0.1)
        std::snprintf(text, sizeof text, "%.1f", perSecond);
    else
        std::snprintf(text, sizeof text, "%.2g", perSecond);
    std::string pace = text;
    if (pace.ends_with(".0"))
        pace.resize(pace.size() - 2);
    return pace + "/s";
}

std::string RegistryStatsJson(const TRegistryReports &reports)
{
    QJsonArray registries;
    for (const TRegistryReport &report : reports) {
        // QJsonObject keeps its keys sorted, so they are written in alphabetical order, not in the
        // order listed here.
        registries.append(QJsonObject{
            {QStringLiteral("registry"), Utf8(report.registry)},
            {QStringLiteral("server"), Utf8(report.server)},
            {QStringLiteral("state"), QString::fromLatin1(RegistryStateName(report.state))},
            {QStringLiteral("answers"), static_cast<qint64>(report.answers)},
            {QStringLiteral("throttled"), static_cast<qint64>(report.throttled)},
            {QStringLiteral("failures"), static_cast<qint64>(report.failures)},
            {QStringLiteral("undecided"), static_cast<qint64>(report.undecided)},
            {QStringLiteral("gap_ms"), report.gapMs},
            {QStringLiteral("base_gap_ms"), report.baseGapMs},
            {QStringLiteral("problem"), Utf8(report.problem)},
        });
    }
    const QJsonDocument document(QJsonObject{{QStringLiteral("registries"), registries}});
    return document.toJson(QJsonDocument::Indented).toStdString();
}

std::vector<std::string> TRouteProblemsSaid::Fresh(const TRegistryReports &reports)
{
    std::vector<std::string> fresh;
    for (const TRegistryReport &report : reports) {
        // The emptiness test comes first so that blank problems never enter the set. The key is
        // the pair, so a registry with a different problem is told again, while a recurring one
        // stays silent.
        if (!report.problem.empty() && said_.emplace(report.registry, report.problem).second)
            fresh.push_back(RegistryShownName(report) + ": " + report.problem);
    }
    return fresh;
}

namespace {

// The registries the wait text names before it only counts the rest.
constexpr size_t kRegistriesNamed = 3;

std::string Filled(const char *text, const std::string &first)
{
    return QCoreApplication::translate("RegistryWaits", text).arg(QString::fromStdString(first)).toStdString();
}

std::string Filled(const char *text, const std::string &first, const std::string &second)
{
    // Both values go in with one arg call, so a %2 standing inside the first value stays text;
    // chained calls would replace it.
    return QCoreApplication::translate("RegistryWaits", text)
        .arg(QString::fromStdString(first), QString::fromStdString(second))
        .toStdString();
}

std::string ProbeDelayText(std::chrono::milliseconds delay)
{
    // Rounds up, so 1 ms reads as 1 second, and an overdue probe counts as 0. Minutes round up
    // too: 121 seconds becomes 3 minutes.
    const int64_t seconds = (std::max<int64_t>(delay.count(), 0) + 999) / 1000;
    if (seconds < 120)
        return Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 秒"), std::to_string(seconds));
    return Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 分钟"), std::to_string((seconds + 59) / 60));
}

// How much a registry holds the run up: the worst first.
int Severity(const TRegistryReport &report)
{
    // A route problem ranks 1 in every state but Down, so even a healthy registry with one is
    // listed. RegistryWaitText takes 4 to mean nothing to wait for.
    switch (report.state) {
    case RegistryState::Down:
        return 0;
    case RegistryState::Failing:
        return report.problem.empty() ? 2 : 1;
    case RegistryState::Throttled:
        return report.problem.empty() ? 3 : 1;
    case RegistryState::Healthy:
        return report.problem.empty() ? 4 : 1;
    }
    return 4;
}

std::string WaitOf(const TRegistryReport &report)
{
    const std::string name = RegistryShownName(report);
    switch (report.state) {
    case RegistryState::Down:
        return report.nextProbeIn ? Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 不可用，%2后再次探测"), name,
                   ProbeDelayText(*report.nextProbeIn))
                                  : Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 不可用"), name);
    case RegistryState::Failing:
    case RegistryState::Throttled:
    case RegistryState::Healthy:
        // Tested before the state, matching the rank Severity gives it. A Healthy report without a
        // problem would end in the throttled text, so callers must filter by Severity first.
        if (!report.problem.empty())
            return Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 的线路未通过验证"), name);
        if (report.state == RegistryState::Failing)
            return Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 连续出错"), name);
        return Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1 限速中"), name);
    }
    return {};
}

} // namespace

std::string RegistryWaitText(const TRegistryReports &reports)
{
    std::vector<const TRegistryReport *> waiting;
    for (const TRegistryReport &report : reports) {
        if (Severity(report) < 4)
            waiting.push_back(&report);
    }
    if (waiting.empty())
        return {};
    std::stable_sort(waiting.begin(), waiting.end(),
        [](const TRegistryReport *a, const TRegistryReport *b) { return Severity(*a) < Severity(*b); });
    std::string list;
    // The text so far becomes %1 of the next fill, which keeps the separator translatable. With
    // five waiting, three are named and 2 are counted.
    for (size_t i = 0; i < waiting.size() && i < kRegistriesNamed; ++i)
        list = i == 0 ? WaitOf(*waiting[i])
                      : Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1；%2"), list, WaitOf(*waiting[i]));
    if (waiting.size() > kRegistriesNamed)
        list = Filled(QT_TRANSLATE_NOOP("RegistryWaits", "%1；%2"), list,
            Filled(QT_TRANSLATE_NOOP("RegistryWaits", "另有 %1 个注册局"),
                std::to_string(waiting.size() - kRegistriesNamed)));
    return Filled(QT_TRANSLATE_NOOP("RegistryWaits", "等待中：%1"), list);
}

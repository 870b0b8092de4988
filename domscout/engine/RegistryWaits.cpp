#include "engine/RegistryWaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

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
    if (!(gapMs > 0))
        return "-";
    const double perSecond = 1000.0 / gapMs;
    char text[32];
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
        if (!report.problem.empty() && said_.emplace(report.registry, report.problem).second)
            fresh.push_back(RegistryShownName(report) + ": " + report.problem);
    }
    return fresh;
}

/*
 * Checks what is said about the registries of a run: the pace as text, the line on what is being
 * waited for, the figures as JSON and the notices of route problems. Apart from the pace, which
 * needs only a gap, all of them are made from a list of reports, built here by Report from a
 * registry, its server, its state and, where given, the time to the next probe. The wait text also
 * depends on the language chosen beforehand, and the notices on what the same object has said
 * before.
 */
#include "engine/RegistryWaits.h"
#include "RegistryReports.h"
#include "engine/Language.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(RegistryWaits, PaceIsPerSecondFromTheGap)
{
    // The pace is 1000 divided by the gap in milliseconds: 400 gives 2.5 a second, and 3 gives
    // 333.3, shown as 333. A gap of zero or less has no pace and gives a dash.
    const std::pair<double, const char *> cases[] = {{0, "-"}, {-1, "-"}, {250, "4/s"}, {400, "2.5/s"}, {50, "20/s"},
        {3, "333/s"}, {20000, "0.05/s"}, {1000, "1/s"}};
    for (const auto &[gap, pace] : cases)
        EXPECT_EQ(RegistryPaceText(gap), pace) << gap;
}

TEST(RegistryWaits, TheWaitTextNamesTheWorstRegistriesFirstAndCountsTheRest)
{
    const TRegistryReport healthy = Report("com", "whois.verisign-grs.com", RegistryState::Healthy);
    const TRegistryReport throttled = Report("net", "whois.net.example", RegistryState::Throttled);
    const TRegistryReport failing = Report("org", "whois.pir.org", RegistryState::Failing);
    // Healthy by its state, yet its problem puts it ahead of a failing and a throttled registry.
    TRegistryReport broken = Report("info", "rdap.info.example", RegistryState::Healthy);
    broken.problem = "canary answered free";
    // A healthy registry without a problem is left out, and a list of nothing else gives an empty
    // text. Down comes before failing, and failing before throttled, whatever the order of the
    // reports. The time to a probe is rounded up, so 29.001 s reads 30 s, and 600 s reads 10 min;
    // without a time the probe is not mentioned. At most three registries are named: of the five
    // in the last case, the failing and the throttled one become "2 more".
    const struct {
        TRegistryReports reports;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{healthy, healthy}, ""},
        {{healthy, throttled, Report("xx", "whois.nic.xx", RegistryState::Down, 29'001ms)},
            "waiting: whois.nic.xx down, next probe in 30 s; whois.net.example throttled"},
        {{throttled, failing, broken},
            "waiting: rdap.info.example route broken; whois.pir.org failing; "
            "whois.net.example throttled"},
        // Without a server the registry names itself; a probe due now is in 0 s.
        {{Report("rdap.example", "", RegistryState::Down, 0ms)}, "waiting: rdap.example down, next probe in 0 s"},
        {{Report("a", "whois.a", RegistryState::Down)}, "waiting: whois.a down"},
        {{Report("a", "whois.a", RegistryState::Down, 600s)}, "waiting: whois.a down, next probe in 10 min"},
        // Many keep the line short.
        {{failing, Report("a", "whois.a", RegistryState::Down, 1s), Report("b", "whois.b", RegistryState::Down, 2s),
             Report("c", "whois.c", RegistryState::Down, 3s), throttled},
            "waiting: whois.a down, next probe in 1 s; whois.b down, next probe in 2 s; whois.c down, next probe in "
            "3 s; 2 more"},
    };
    // RegistryWaitText is not told the language, so it has to be set before each group of checks.
    UseUiLanguage(UiLanguage::English);
    for (const auto &[reports, text] : cases)
        EXPECT_EQ(RegistryWaitText(reports), text);
    UseUiLanguage(UiLanguage::Chinese);
    EXPECT_EQ(RegistryWaitText({Report("a", "whois.a", RegistryState::Down, 1s), failing}),
        "等待中：whois.a 不可用，1 秒后再次探测；whois.pir.org 连续出错");
}

TEST(RegistryWaits, TheStatsJsonCarriesEveryFigureAndEscapesText)
{
    // The figures all differ, so two of them swapped in the JSON would show.
    TRegistryReport xx = Report("xx", "whois.nic.xx", RegistryState::Throttled);
    xx.answers = 5;
    xx.throttled = 7;
    xx.failures = 2;
    xx.undecided = 1;
    xx.gapMs = 1500.5;
    xx.baseGapMs = 500;
    // Holds what JSON has to escape, namely quotes, a line break, a control character and a
    // backslash, next to text that should pass through unchanged.
    xx.problem = "bad \"canary\"\n\x01 服务器 \\ end";
    const std::string json = RegistryStatsJson({xx, Report("cn", "", RegistryState::Down)});
    // Non-ASCII stays UTF-8, control characters are escaped.
    EXPECT_NE(json.find("服务器"), std::string::npos) << json;
    // JSON allows no raw control character inside a string.
    EXPECT_EQ(json.find('\x01'), std::string::npos) << json;

    QJsonParseError error{};
    // Reading the text back with Qt's parser checks the escaping as a whole, without tying the
    // test to spacing or the order of the keys.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    const QJsonArray registries = document.object().value(QStringLiteral("registries")).toArray();
    ASSERT_EQ(registries.size(), 2);
    const QJsonObject first = registries.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("registry")).toString(), QStringLiteral("xx"));
    EXPECT_EQ(first.value(QStringLiteral("server")).toString(), QStringLiteral("whois.nic.xx"));
    EXPECT_EQ(first.value(QStringLiteral("state")).toString(), QStringLiteral("throttled"));
    EXPECT_EQ(first.value(QStringLiteral("answers")).toInteger(), 5);
    EXPECT_EQ(first.value(QStringLiteral("throttled")).toInteger(), 7);
    EXPECT_EQ(first.value(QStringLiteral("failures")).toInteger(), 2);
    EXPECT_EQ(first.value(QStringLiteral("undecided")).toInteger(), 1);
    EXPECT_EQ(first.value(QStringLiteral("gap_ms")).toDouble(), 1500.5);
    EXPECT_EQ(first.value(QStringLiteral("base_gap_ms")).toDouble(), 500);
    // After the round trip the text must be the same again, line break and control character
    // included.
    EXPECT_EQ(first.value(QStringLiteral("problem")).toString(), QString::fromUtf8(xx.problem));
    const QJsonObject second = registries.at(1).toObject();
    EXPECT_EQ(second.value(QStringLiteral("state")).toString(), QStringLiteral("down"));
    EXPECT_EQ(second.value(QStringLiteral("problem")).toString(), QString());

    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(RegistryStatsJson({})))
                  .object()
                  .value(QStringLiteral("registries"))
                  .toArray()
                  .size(),
        0);
}

TEST(RegistryWaits, EachRouteProblemIsSaidOnce)
{
    // One object is used throughout, as it remembers what it has said from one call to the next.
    TRouteProblemsSaid said;
    TRegistryReport cn = Report("cn", "whois.cnnic.cn", RegistryState::Healthy);
    const TRegistryReport com = Report("com", "whois.verisign-grs.com", RegistryState::Healthy);
    EXPECT_TRUE(said.Fresh({cn, com}).empty());
    cn.problem = "canary unanswered";
    // The line is made of the server and the problem; com has no problem and adds nothing.
    EXPECT_EQ(said.Fresh({cn, com}), std::vector<std::string>{"whois.cnnic.cn: canary unanswered"});
    // The same problem a second time is not news.
    EXPECT_TRUE(said.Fresh({cn, com}).empty());
    // A new problem of the same registry is news.
    cn.problem = "canary answered free";
    EXPECT_EQ(said.Fresh({com, cn}), std::vector<std::string>{"whois.cnnic.cn: canary answered free"});
}

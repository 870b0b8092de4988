// Whole runs of domscout-cli against registries that misbehave the way real
// ones do: one registry's trouble must neither stall the run nor hold the
// names of another.
#include "ExitCodes.h"
#include "FakeServers.h"
#include "checkers/WhoisAnswer.h"
#include "checkers/WhoisClient.h"
#include "engine/Extensions.h"
#include "settings/AtomicFile.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kNamesPerExt = 40;
// The run's own bound is 2 minutes; the process gets a little more so that
// a late end shows as a figure, not as a hang.
constexpr int kRunBoundMs = 120000;
constexpr int kProcessTimeOutMs = 150000;

std::string Label(int index)
{
    return "scout" + std::to_string(10 + index);
}

// Every third test name is free; `nic` (the registered canary) is taken;
// any other label, such as a canary's long random one, is free.
bool IsFree(const std::string &domainName)
{
    const std::string label = domainName.substr(0, domainName.find('.'));
    if (label == "nic")
        return false;
    if (label.size() == 7 && label.starts_with("scout"))
        return std::stoi(label.substr(5)) % 3 == 0;
    return true;
}

std::string HealthyAnswer(const std::string &domainName)
{
    return IsFree(domainName) ? "NOT FOUND\r\n" : RegisteredAnswer(domainName);
}

std::string Section(const std::string &ext, const std::string &server)
{
    return "[" + ext + "]\r\ncount=1\r\nwhois_0=" + server + "\r\ntoken_0=NOT FOUND\r\nrdap=none\r\n\r\n";
}

struct Record {
    std::string verdict;
    std::string server;
    int times = 0;
};

struct ScanResult {
    bool finished = false;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    std::string err;
    std::map<std::string, Record> records; // domain name -> its record
};

// Runs domscout-cli with the program's default settings (no domscout.ini)
// and a whois.ini of the given sections over kNamesPerExt labels.
ScanResult Scan(const std::string &whoisIni, const std::vector<std::string> &extensions)
{
    QTemporaryDir dir;
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
    QString extList;
    for (const std::string &ext : extensions)
        extList += (extList.isEmpty() ? QString() : QStringLiteral(",")) + QString::fromStdString(ext);
    QByteArray labels;
    for (int i = 0; i < kNamesPerExt; ++i)
        labels += QByteArray::fromStdString(Label(i)) + '\n';

    QProcess process;
    // English, whose summary of undecided names the tests read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DOMSCOUT_CLI_BINARY),
        {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--dict"), QStringLiteral("-"),
            QStringLiteral("--ext"), extList, QStringLiteral("--format"), QStringLiteral("jsonl"),
            QStringLiteral("--state"), QStringLiteral("none"), QStringLiteral("--quiet")});
    QElapsedTimer clock;
    clock.start();
    process.waitForStarted(10000);
    process.write(labels);
    process.closeWriteChannel();
    ScanResult result;
    result.finished = process.waitForFinished(kProcessTimeOutMs);
    result.elapsedMs = clock.elapsed();
    if (!result.finished) {
        process.terminate(); // a stopped run still writes what it decided
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.err = process.readAllStandardError().toStdString();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        Record &record = result.records[object.value(QStringLiteral("name")).toString().toStdString()];
        record.verdict = object.value(QStringLiteral("verdict")).toString().toStdString();
        record.server = object.value(QStringLiteral("server")).toString().toStdString();
        ++record.times;
    }
    return result;
}

// The run ended on its own within its bound, with every name reported once.
// (A run stopped at the time-out is checked on what it reported.)
void ExpectEndedWithEveryNameOnce(const ScanResult &scan, const std::vector<std::string> &extensions)
{
    EXPECT_TRUE(scan.finished) << "still running after " << kProcessTimeOutMs / 1000 << " s";
    EXPECT_LE(scan.elapsedMs, kRunBoundMs);
    // Every scan here leaves names undecided: the run says so and ends with 4.
    EXPECT_EQ(scan.exitCode, kExitUndecided) << scan.err;
    EXPECT_NE(scan.err.find("names are undecided"), std::string::npos) << scan.err;
    EXPECT_EQ(scan.records.size(), extensions.size() * kNamesPerExt);
    std::string notOnce; // names reported never or more than once
    for (const std::string &ext : extensions) {
        for (int i = 0; i < kNamesPerExt; ++i) {
            const std::string name = Label(i) + "." + ext;
            const auto found = scan.records.find(name);
            const int times = found == scan.records.end() ? 0 : found->second.times;
            if (times != 1)
                notOnce += " " + name + " x" + std::to_string(times);
        }
    }
    EXPECT_TRUE(notOnce.empty()) << notOnce;
}

struct Tally {
    int right = 0;
    int wrong = 0;
    int unknown = 0;
};

Tally TallyOf(const ScanResult &scan, const std::string &ext)
{
    Tally tally;
    for (int i = 0; i < kNamesPerExt; ++i) {
        const std::string name = Label(i) + "." + ext;
        const auto found = scan.records.find(name);
        const std::string verdict = found == scan.records.end() ? "unknown" : found->second.verdict;
        if (verdict == "unknown")
            ++tally.unknown;
        else if ((verdict == "free") == IsFree(name))
            ++tally.right;
        else
            ++tally.wrong;
    }
    return tally;
}

} // namespace

TEST(FakeRegistries, MisbehaveTheWayTheirNamesSay)
{
    const auto ask = [](uint16_t port, const std::string &name, std::string &answer) {
        TWhoisClient client;
        client.Host = "127.0.0.1";
        client.Port = port;
        client.IdleTimeoutMs = 1500;
        client.QueryTimeoutMs = 1500;
        return client.Query(name, answer) ? TWhoisClient::Failure::None : client.LastFailure();
    };
    std::string answer;
    const RefusingRegistry refusing;
    EXPECT_EQ(ask(refusing.Port(), "a.se", answer), TWhoisClient::Failure::Refused);
    const auto resetting = ResettingRegistry();
    EXPECT_EQ(ask(resetting->Port(), "a.se", answer), TWhoisClient::Failure::Reset);
    const auto garbage = GarbageRegistry();
    ASSERT_EQ(ask(garbage->Port(), "a.se", answer), TWhoisClient::Failure::None);
    EXPECT_EQ(ClassifyWhoisAnswer(answer, "a.se", "NOT FOUND", DefaultThrottlePhrases("se")).verdict, Verdict::Unknown);

    const auto fading = FadingRegistry(HealthyAnswer, 300);
    ASSERT_EQ(ask(fading->Port(), "nic.se", answer), TWhoisClient::Failure::None);
    EXPECT_EQ(answer, RegisteredAnswer("nic.se"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ask(fading->Port(), "nic.se", answer), TWhoisClient::Failure::TimedOut);

    // Three queries a second, the penalty after two throttled ones.
    const FakeRegistry throttling(3, IsFree,
        {RegistryBehaviour::Penalty::Refusing, 1000, 2, kUnlistedThrottleText});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ask(throttling.Port(), "nic.org", answer), TWhoisClient::Failure::None);
        EXPECT_EQ(answer, RegisteredAnswer("nic.org"));
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ask(throttling.Port(), "nic.org", answer), TWhoisClient::Failure::None);
        EXPECT_EQ(answer, kUnlistedThrottleText);
    }
    // Reset as soon as it is taken: the client may see that while it still connects.
    const TWhoisClient::Failure penalised = ask(throttling.Port(), "nic.org", answer);
    EXPECT_TRUE(penalised == TWhoisClient::Failure::Reset || penalised == TWhoisClient::Failure::Refused)
        << ReasonText(TWhoisClient::FailureReason(penalised));
    EXPECT_EQ(throttling.Refused(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(ask(throttling.Port(), "nic.org", answer), TWhoisClient::Failure::None);
    EXPECT_EQ(answer, RegisteredAnswer("nic.org"));
}

TEST(FakeRegistries, TheListedThrottleTextIsKnownAndTheUnlistedOneInNoBuiltInList)
{
    EXPECT_TRUE(ClassifyWhoisAnswer(kListedThrottleText, "a.org", "NOT FOUND", DefaultThrottlePhrases("org")).throttled);
    for (int value = 0; value < DomainNameExtCount; ++value) {
        const std::string ext = ExtToText(static_cast<TDomainNameExt>(value));
        const Outcome outcome
            = ClassifyWhoisAnswer(kUnlistedThrottleText, "a." + ext, "NOT FOUND", DefaultThrottlePhrases(ext));
        EXPECT_FALSE(outcome.throttled) << ext;
    }
}

TEST(RegistryHealth, BrokenRegistriesEndUndecidedAndHoldNoOther)
{
    FakeWhoisServer healthy(HealthyAnswer);
    const RefusingRegistry refusing;
    const auto resetting = ResettingRegistry();
    const auto garbage = GarbageRegistry();
    const FakeRegistry throttling(5, IsFree);
    const std::vector<std::string> extensions = {"se", "ca", "be", "it", "org"};
    const ScanResult scan = Scan(Section("se", healthy.Address()) + Section("ca", refusing.Address())
            + Section("be", resetting->Address()) + Section("it", garbage->Address())
            + Section("org", throttling.Address()),
        extensions);

    ExpectEndedWithEveryNameOnce(scan, extensions);
    const Tally healthyTally = TallyOf(scan, "se");
    EXPECT_EQ(healthyTally.right, kNamesPerExt);
    for (const char *broken : {"ca", "be", "it"})
        EXPECT_EQ(TallyOf(scan, broken).unknown, kNamesPerExt) << broken;
    // A name filed undecided while its registry was down still names it.
    for (int i = 0; i < kNamesPerExt; ++i)
        EXPECT_EQ(scan.records.at(Label(i) + ".ca").server, refusing.Address()) << Label(i);
    const Tally throttled = TallyOf(scan, "org");
    EXPECT_GE(throttled.right, kNamesPerExt * 9 / 10);
    EXPECT_EQ(throttled.wrong, 0);
}

TEST(RegistryHealth, ARegistryThatFallsSilentMidRunHoldsNoOther)
{
    FakeWhoisServer healthy(HealthyAnswer);
    // Slow enough that the healthy registry still has names to answer when
    // the other one falls silent.
    healthy.SetDelayMs(1000);
    const auto fading = FadingRegistry(HealthyAnswer, 2000);
    const std::vector<std::string> extensions = {"se", "ca"};
    const ScanResult scan = Scan(Section("se", healthy.Address()) + Section("ca", fading->Address()), extensions);

    ExpectEndedWithEveryNameOnce(scan, extensions);
    EXPECT_EQ(TallyOf(scan, "se").right, kNamesPerExt);
    EXPECT_EQ(TallyOf(scan, "ca").wrong, 0);
}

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

// Names per extension. Label() turns indexes 0 to 39 into scout10 to scout49, of which 13 (12, 15
// up to 48) are free and 27 are taken. Keep it at 90 or below: index 90 gives scout100, whose
// three digits IsFree() no longer reads, so it would count as free.
constexpr int kNamesPerExt = 40;
// The run's own bound is 2 minutes; the process gets a little more so that
// a late end shows as a figure, not as a hang.
constexpr int kRunBoundMs = 120000;
// Must stay above kRunBoundMs, or a run that ends a little late would be stopped before its real
// time could be measured.
constexpr int kProcessTimeOutMs = 150000;

// Starting at 10 keeps the number two digits wide, which is the form IsFree() recognises by its
// length of seven.
std::string Label(int index)
{
    return "scout" + std::to_string(10 + index);
}

// Every third test name is free; `nic` (the registered canary) is taken;
// any other label, such as a canary's long random one, is free.
bool IsFree(const std::string &domainName)
{
    // A name without a dot gives npos here, and substr() then keeps the whole name as the label.
    const std::string label = domainName.substr(0, domainName.find('.'));
    if (label == "nic")
        return false;
    // The length check leaves exactly two characters for stoi(). For example scout12.se gives 12,
    // divisible by 3, so free; scout13.se gives 13, so taken.
    if (label.size() == 7 && label.starts_with("scout"))
        return std::stoi(label.substr(5)) % 3 == 0;
    return true;
}

// The text for a free name is the same as token_0 in Section(). Change one without the other and
// free names can no longer be recognised.
std::string HealthyAnswer(const std::string &domainName)
{
    return IsFree(domainName) ? "NOT FOUND\r\n" : RegisteredAnswer(domainName);
}

// One extension's part of whois.ini, with a single whois server and no RDAP. The closing blank
// line lets sections be joined by plain concatenation.
std::string Section(const std::string &ext, const std::string &server)
{
    return "[" + ext + "]\r\ncount=1\r\nwhois_0=" + server + "\r\ntoken_0=NOT FOUND\r\nrdap=none\r\n\r\n";
}

// What the run printed about one name, taken from the fields of its JSON line. The texts stay
// empty when the line lacks the field.
struct Record {
    std::string verdict;
    std::string server;
    std::string method;
    std::string reasonCode;
    // Number of output lines for this name; a correct run leaves exactly 1.
    int times = 0;
};

// Outcome of one run of the program. The defaults describe a run that neither finished nor exited,
// so a test that reads them fails instead of passing by accident.
struct ScanResult {
    bool finished = false;
    int exitCode = -1;
    // Counted from just after the start to the end of the process, or to the time-out if it had to
    // be stopped.
    qint64 elapsedMs = 0;
    std::string err;
    std::map<std::string, Record> records; // domain name -> its record
};

// Runs domscout-cli with a whois.ini of the given sections over
// kNamesPerExt labels, with the program's default settings unless
// `settings` gives a domscout.ini.
ScanResult Scan(const std::string &whoisIni, const std::vector<std::string> &extensions,
    const std::string &settings = {}, const QStringList &flags = {})
{
    // A fresh data folder for each scan, so no settings carry over from one scan to the next. It
    // is deleted when Scan() returns, by which time the process has been waited for.
    QTemporaryDir dir;
    WriteFileAtomically(dir.filePath(QStringLiteral("whois.ini")), whoisIni);
    if (!settings.empty())
        WriteFileAtomically(dir.filePath(QStringLiteral("domscout.ini")), settings);
    // Joined with commas and no spaces, as in "se,ca,be", for the single --ext argument.
    QString extList;
    for (const std::string &ext : extensions)
        extList += (extList.isEmpty() ? QString() : QStringLiteral(",")) + QString::fromStdString(ext);
    // The labels without an extension, one to a line. The program combines each with each
    // extension, so 40 labels over 5 extensions make 200 names.
    QByteArray labels;
    for (int i = 0; i < kNamesPerExt; ++i)
        labels += QByteArray::fromStdString(Label(i)) + '\n';

    QProcess process;
    // English, whose summary of undecided names the tests read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both have to go before LANG can choose
    // the language.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    process.setProcessEnvironment(environment);
    // The dictionary "-" is standard input, where the labels are written below. The jsonl format
    // puts one object on each line, which is what the parsing loop relies on.
    const QStringList arguments
        = QStringList{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--dict"), QStringLiteral("-"),
              QStringLiteral("--ext"), extList, QStringLiteral("--format"), QStringLiteral("jsonl"),
              QStringLiteral("--state"), QStringLiteral("none"), QStringLiteral("--quiet")}
        + flags;
    process.start(QStringLiteral(DOMSCOUT_CLI_BINARY), arguments);
    // Started after the launch call, so the figure covers the program's own start-up as well as
    // its scan.
    QElapsedTimer clock;
    clock.start();
    process.waitForStarted(10000);
    process.write(labels);
    // Ends the program's standard input once the labels are through. Without the end of file it
    // could not know that the list is complete.
    process.closeWriteChannel();
    ScanResult result;
    // False when the time-out passes first. The elapsed time is read straight after it, before any
    // stopping, so the wait for terminate() is not counted.
    result.finished = process.waitForFinished(kProcessTimeOutMs);
    result.elapsedMs = clock.elapsed();
    if (!result.finished) {
        process.terminate(); // a stopped run still writes what it decided
        // Ten seconds to write out the results after the polite request; kill() follows only if
        // that is not enough.
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // A crash or a kill has no meaningful exit code, so it is stored as -1, which matches neither
    // 0 nor kExitUndecided.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.err = process.readAllStandardError().toStdString();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // The output ends with a line break, so split() leaves an empty last piece that is no
        // record.
        if (line.trimmed().isEmpty())
            continue;
        // A line that is not valid JSON gives an empty object and so an empty name. It then sits
        // in the map as an extra record, and the size check in ExpectEndedWithEveryNameOnce()
        // notices it.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // The first line for a name creates its record. A further line overwrites the texts but
        // still raises the count, so duplicates stay visible.
        Record &record = result.records[object.value(QStringLiteral("name")).toString().toStdString()];
        record.verdict = object.value(QStringLiteral("verdict")).toString().toStdString();
        record.server = object.value(QStringLiteral("server")).toString().toStdString();
        record.method = object.value(QStringLiteral("method")).toString().toStdString();
        record.reasonCode = object.value(QStringLiteral("reason_code")).toString().toStdString();
        ++record.times;
    }
    return result;
}

// The run ended on its own within its bound, with every name reported once.
// (A run stopped at the time-out is checked on what it reported.)
void ExpectEndedWithEveryNameOnce(
    const ScanResult &scan, const std::vector<std::string> &extensions, int boundMs = kRunBoundMs)
{
    // These are EXPECT and not ASSERT checks, so that a run that was stopped still gets its output
    // examined and reported.
    EXPECT_TRUE(scan.finished) << "still running after " << kProcessTimeOutMs / 1000 << " s";
    EXPECT_LE(scan.elapsedMs, boundMs);
    // Every scan here leaves names undecided: the run says so and ends with 4.
    EXPECT_EQ(scan.exitCode, kExitUndecided) << scan.err;
    EXPECT_NE(scan.err.find("names are undecided"), std::string::npos) << scan.err;
    // Catches names that nobody asked for, which the loop below cannot see because it only looks
    // up expected ones. With five extensions the figure is 200.
    EXPECT_EQ(scan.records.size(), extensions.size() * kNamesPerExt);
    std::string notOnce; // names reported never or more than once
    for (const std::string &ext : extensions) {
        for (int i = 0; i < kNamesPerExt; ++i) {
            const std::string name = Label(i) + "." + ext;
            const auto found = scan.records.find(name);
            // A name without a record counts as reported zero times, so missing and repeated names
            // end up in the same list, for example "scout10.se x0".
            const int times = found == scan.records.end() ? 0 : found->second.times;
            if (times != 1)
                notOnce += " " + name + " x" + std::to_string(times);
        }
    }
    EXPECT_TRUE(notOnce.empty()) << notOnce;
}

// How one extension's verdicts compare with IsFree(). The three counts add up to kNamesPerExt.
struct Tally {
    int right = 0;
    int wrong = 0;
    int unknown = 0;
};

// Sorts the names of one extension by verdict. A name missing from the output counts as unknown,
// so it can never pass as right.
Tally TallyOf(const ScanResult &scan, const std::string &ext)
{
    Tally tally;
    for (int i = 0; i < kNamesPerExt; ++i) {
        const std::string name = Label(i) + "." + ext;
        const auto found = scan.records.find(name);
        const std::string verdict = found == scan.records.end() ? "unknown" : found->second.verdict;
        // Unknown is taken out first, because the comparison below reads whatever is not "free" as
        // a claim that the name is taken. So "taken" for scout13 is right and "taken" for scout12
        // is wrong.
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

// Asks the fake servers directly with the whois client, without the program. The scans below rest
// on these behaviours, so a failure here points to the fakes and not to the scan.
TEST(FakeRegistries, MisbehaveTheWayTheirNamesSay)
{
    // Folds the result of a query into one value: None on success, otherwise the client's last
    // failure. The short time-outs keep the silent server from slowing the test.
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
    // Garbage arrives as a successful query; it is only the classification of the text that leaves
    // the name undecided.
    ASSERT_EQ(ask(garbage->Port(), "a.se", answer), TWhoisClient::Failure::None);
    EXPECT_EQ(ClassifyWhoisAnswer(answer, "a.se", "NOT FOUND", DefaultThrottlePhrases("se")).verdict, Verdict::Unknown);

    // Answers normally at first and goes silent after 300 ms. The first query has to fall inside
    // that time, and the sleep of 400 ms outlasts it.
    const auto fading = FadingRegistry(HealthyAnswer, 300);
    ASSERT_EQ(ask(fading->Port(), "nic.se", answer), TWhoisClient::Failure::None);
    EXPECT_EQ(answer, RegisteredAnswer("nic.se"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ask(fading->Port(), "nic.se", answer), TWhoisClient::Failure::TimedOut);

    // Three queries a second, the penalty after two throttled ones.
    const FakeRegistry throttling(3, IsFree, {RegistryBehaviour::Penalty::Refusing, 1000, 2, kUnlistedThrottleText});
    // The three queries allowed within the second get real answers.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ask(throttling.Port(), "nic.org", answer), TWhoisClient::Failure::None);
        EXPECT_EQ(answer, RegisteredAnswer("nic.org"));
    }
    // Queries four and five are over the rate. Throttling is still a normal answer on the wire,
    // hence Failure::None, and the second such answer sets off the penalty.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ask(throttling.Port(), "nic.org", answer), TWhoisClient::Failure::None);
        EXPECT_EQ(answer, kUnlistedThrottleText);
    }
    // Reset as soon as it is taken: the client may see that while it still connects.
    const TWhoisClient::Failure penalised = ask(throttling.Port(), "nic.org", answer);
    EXPECT_TRUE(penalised == TWhoisClient::Failure::Reset || penalised == TWhoisClient::Failure::Refused)
        << ReasonText(TWhoisClient::FailureReason(penalised));
    // Only the one query made during the penalty was turned away; the two throttled ones were
    // answered and do not count.
    EXPECT_EQ(throttling.Refused(), 1u);
    // Outlasts the 1000 ms penalty, after which the registry has to answer as before.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(ask(throttling.Port(), "nic.org", answer), TWhoisClient::Failure::None);
    EXPECT_EQ(answer, RegisteredAnswer("nic.org"));
}

// Guards the two texts the scans use. If the unlisted one entered a built-in list, the case that
// expects "unreadable" would come out as "throttled", and the throttle_0 case would no longer
// prove that the key works.
TEST(FakeRegistries, TheListedThrottleTextIsKnownAndTheUnlistedOneInNoBuiltInList)
{
    EXPECT_TRUE(ClassifyWhoisAnswer(kListedThrottleText, "a.org", "NOT FOUND", DefaultThrottlePhrases("org")).undecided
        == Outcome::Undecided::Throttled);
    // Goes through all extension values, since each extension can have its own throttle phrases.
    for (int value = 0; value < DomainNameExtCount; ++value) {
        const std::string ext = ExtToText(static_cast<TDomainNameExt>(value));
        const Outcome outcome
            = ClassifyWhoisAnswer(kUnlistedThrottleText, "a." + ext, "NOT FOUND", DefaultThrottlePhrases(ext));
        EXPECT_NE(outcome.undecided, Outcome::Undecided::Throttled) << ext;
    }
}

// Five registries in one run, one healthy and four in different kinds of trouble. The healthy one
// must decide all its names while the broken ones leave theirs undecided.
TEST(RegistryHealth, BrokenRegistriesEndUndecidedAndHoldNoOther)
{
    FakeWhoisServer healthy(HealthyAnswer);
    const RefusingRegistry refusing;
    const auto resetting = ResettingRegistry();
    const auto garbage = GarbageRegistry();
    // Five queries a second, so 40 names need about eight seconds at best. This registry is slow
    // but usable, unlike the three that never decide anything.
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
    // At least 36 of the 40 must be decided. Up to four may stay undecided, but none may be wrong:
    // a throttle text must not be read as a verdict.
    EXPECT_GE(throttled.right, kNamesPerExt * 9 / 10);
    EXPECT_EQ(throttled.wrong, 0);
}

// The ca registry works for two seconds and then stops answering, so the trouble begins with
// queries already under way.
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
    // How many ca names were answered before the silence depends on timing, so only wrong verdicts
    // are ruled out and no number of right ones is required.
    EXPECT_EQ(TallyOf(scan, "ca").wrong, 0);
}

namespace {

// Time scaled down: a registry held for two seconds is past its bound, and
// a try takes a second at most.
constexpr char kQuickSettings[] = "[Application]\r\nDownBoundSeconds=2\r\nRetryDelayMs=100\r\nWhoisTimeoutMs=1000\r\n"
                                  "WebTimeoutMs=1000\r\n";
// Generous beside the two-second bound; the old program took minutes.
constexpr int kQuickRunBoundMs = 40000;

// A section that selects the RDAP route with method=rdap. The service is the fake HTTP server's
// address, with the scheme and closing slash added here.
std::string RdapSection(const std::string &ext, const std::string &service)
{
    return "[" + ext + "]\r\ncount=1\r\nwhois_0=127.0.0.1:1\r\ntoken_0=NOT FOUND\r\nrdap=http://" + service
        + "/\r\nmethod=rdap\r\n\r\n";
}

FakeHttpServer::Response Page(int status, std::string body, std::vector<std::string> headers = {})
{
    FakeHttpServer::Response response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

// The reason codes of the extension's names, with how many have each.
std::map<std::string, int> ReasonsOf(const ScanResult &scan, const std::string &ext)
{
    std::map<std::string, int> reasons;
    for (int i = 0; i < kNamesPerExt; ++i) {
        const auto found = scan.records.find(Label(i) + "." + ext);
        // An undecided name is filed under its reason code, a decided one under its verdict. A
        // test that compares the whole map with one reason therefore also fails if a single name
        // was decided.
        if (found != scan.records.end())
            ++reasons[found->second.verdict == "unknown" ? found->second.reasonCode : found->second.verdict];
    }
    return reasons;
}

} // namespace

TEST(RegistryHealth, ARouteThatAnswersButDecidesNothingEndsWithinTheBoundSayingWhatItSaw)
{
    // Builds a server that gives the same text to whatever it is asked, the canary included. The
    // text is captured by copy, so it lives as long as the server.
    const auto answering = [](std::string answer) {
        return std::make_unique<FakeWhoisServer>([answer](const std::string &) { return answer; });
    };
    const auto serving = [](FakeHttpServer::Response response) {
        return std::make_unique<FakeHttpServer>([response](const FakeHttpServer::Request &) { return response; });
    };
    // Each case fills exactly one of the two servers; the loop takes the RDAP route if rdap is set
    // and the whois route otherwise.
    struct Case {
        const char *what;
        std::unique_ptr<FakeWhoisServer> whois;
        std::unique_ptr<FakeHttpServer> rdap;
        std::string extraKeys; // of the whois section
        const char *reason;
    };
    // The same throttle text appears with and without throttle_0 and must give "throttled" and
    // "unreadable". In the last case a 404 with a JSON body says "free" to everything, even the
    // registered canary, so the route itself is judged broken and no name is called free.
    Case cases[] = {
        {"a throttle text every registry is known for", answering(kListedThrottleText), nullptr, "", "throttled"},
        {"the registry's own throttle text", answering(kUnlistedThrottleText), nullptr,
            std::string("throttle_0=") + "Slow down: you are asking too fast\r\n", "throttled"},
        {"RDAP 429 to everything", nullptr, serving(Page(429, "{}")), "", "throttled"},
        {"a throttle text in no list", answering(kUnlistedThrottleText), nullptr, "", "unreadable"},
        {"garbage", answering(kGarbageAnswer), nullptr, "", "unreadable"},
        {"another domain's record", answering(RegisteredAnswer("other.se")), nullptr, "", "other_name"},
        {"an HTML 404", nullptr, serving(Page(404, "<html><body>Not Found</body></html>")), "", "unreadable"},
        {"a soft 404", nullptr, serving(Page(200, "<html><body>Sorry, nothing here</body></html>")), "", "unreadable"},
        {"a redirect loop", nullptr, serving(Page(302, "", {"Location: /loop"})), "", "redirects"},
        {"a route that calls its registered canary free", nullptr, serving(Page(404, "{}")), "", "route_broken"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Section() ends with a blank line but no new header, so extra keys added after it still
        // belong to the same section.
        const std::string section
            = c.rdap ? RdapSection("se", c.rdap->Address()) : Section("se", c.whois->Address()) + c.extraKeys;
        const ScanResult scan = Scan(section, {"se"}, kQuickSettings);
        ExpectEndedWithEveryNameOnce(scan, {"se"}, kQuickRunBoundMs);
        // Compares the whole map: all 40 names must carry this one reason, with no second reason
        // and no verdict beside it.
        EXPECT_EQ(ReasonsOf(scan, "se"), (std::map<std::string, int>{{c.reason, kNamesPerExt}}));
    }
}

// A penalty is temporary, so the names it hits have to be asked again later and not given up.
TEST(RegistryHealth, APenaltyBoxCostsNoName)
{
    // Twenty queries a second; five throttled ones within a second shut it
    // for a second, refusing every connection.
    const FakeRegistry box(20, IsFree, {RegistryBehaviour::Penalty::Refusing, 1000, 5, kListedThrottleText});
    // Forty names are twice what the registry allows in a second, and twenty parallel queries push
    // them out fast enough to meet the limit.
    const ScanResult scan = Scan(Section("se", box.Address()), {"se"}, kQuickSettings, {"-j", "20"});
    EXPECT_TRUE(scan.finished);
    // Here all names must be decided, so the run ends with 0. ExpectEndedWithEveryNameOnce() does
    // not fit, as it demands kExitUndecided.
    EXPECT_EQ(scan.exitCode, 0) << scan.err;
    const Tally tally = TallyOf(scan, "se");
    EXPECT_EQ(tally.right, kNamesPerExt) << ::testing::PrintToString(ReasonsOf(scan, "se"));
    EXPECT_EQ(tally.wrong, 0);
}

// Two servers that accept a query and never finish it: the web report for com and a dripping whois
// server for se. Each byte that arrives is a sign of life, so a limit on idle time alone would not
// end the second one.
TEST(RegistryHealth, AHangingWebReportOrASlowDripServerHoldsNoNameFreeAndEndsWithinTheBound)
{
    FakeWhoisServer whois(HealthyAnswer);
    FakeHttpServer report([](const FakeHttpServer::Request &) { return Page(200, ""); });
    report.SetNeverAnswer(true);
    FakeWhoisServer drip(HealthyAnswer);
    drip.SetDripMs(100); // a byte every tenth of a second, never done
    // Written out instead of using Section() because com needs its canary key inside the section.
    const std::string com = "[com]\r\ncount=1\r\nwhois_0=" + whois.Address()
        + "\r\ntoken_0=NOT FOUND\r\nrdap=none\r\ncanary=nic.com\r\n\r\n";
    const std::vector<std::string> extensions = {"com", "se"};
    // The [Net] section is appended to the quick settings and sends the web report to the hanging
    // server.
    const ScanResult scan = Scan(com + Section("se", drip.Address()), extensions,
        std::string(kQuickSettings) + "[Net]\r\nWebWhoisHost=" + report.Address() + "\r\n");

    ExpectEndedWithEveryNameOnce(scan, extensions, kQuickRunBoundMs);
    for (int i = 0; i < kNamesPerExt; ++i) {
        const std::string name = Label(i) + ".com";
        const auto found = scan.records.find(name);
        // An ASSERT, because going on with a missing name would dereference the end iterator.
        ASSERT_NE(found, scan.records.end()) << name;
        const Record &record = found->second;
        // A taken name is settled by whois alone, so the hanging web report must not hold it back.
        if (!IsFree(name)) {
            EXPECT_EQ(record.verdict, "taken") << name;
            continue;
        }
        // Whois alone never makes it free.
        EXPECT_EQ(record.verdict, "unknown") << name;
        EXPECT_EQ(record.method, "web") << name;
        EXPECT_TRUE(record.reasonCode == "down" || record.reasonCode == "web_failed")
            << name << " " << record.reasonCode;
    }
    EXPECT_EQ(TallyOf(scan, "se").unknown, kNamesPerExt);
    // Early names can run into the time-out while later ones are filed as down, so both reasons
    // are accepted in any proportion.
    for (const auto &[reason, count] : ReasonsOf(scan, "se"))
        EXPECT_TRUE(reason == "down" || reason == "timeout") << reason << " x" << count;
}

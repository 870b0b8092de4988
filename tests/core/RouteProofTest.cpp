#include "EngineHarness.h"
#include "FakeServers.h"
#include "engine/RouteProofs.h"
#include "util/SharedRandom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// The truth of the fakes below: names whose label starts with "t", and each
// registry's own site, are registered.
bool Registered(const std::string &name)
{
    return name.starts_with("t") || name.starts_with("nic.") || name.starts_with("verisign.")
        || name.starts_with("mine.");
}

std::string TruthfulWhois(const std::string &query)
{
    return Registered(query) ? RegisteredAnswer(query) : "NOT FOUND\r\n";
}

std::vector<TDecidedName> RunNames(EngineHarness &engine, const std::vector<std::string> &extensions)
{
    std::vector<TDecidedName> records;
    QObject::connect(&engine.dm->Results(), &TResultStore::Batch,
        [&](const std::vector<TDecidedName> &batch) { records.insert(records.end(), batch.begin(), batch.end()); });
    engine.dm->SetWordList({"taken", "free"});
    engine.dm->SetExtensions(extensions);
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    EXPECT_TRUE(engine.WaitForEnd());
    return records;
}

} // namespace

TEST(RouteProof, ARouteThatFailsItsCanaryDecidesNothing)
{
    struct Case {
        const char *what;
        std::string whoisAnswers; // "truth", "all free", "all taken"
        std::string rdap;         // "", "404 everywhere", "truth"
        std::string moreKeys;
        std::map<std::string, Verdict> verdicts;
        std::string reasonHolds;  // in every undecided name's reason
        std::string problemHolds; // in the registry's report
        std::string method;       // that decided every name
    };
    const Case cases[] = {
        {"a truthful whois server proves itself", "truth", "", "",
            {{"taken.org", Verdict::Taken}, {"free.org", Verdict::Free}}, "", "", "whois"},
        {"whois says free to everything", "all free", "", "",
            {{"taken.org", Verdict::Unknown}, {"free.org", Verdict::Unknown}}, "已知域名不符（whois: nic.org）",
            "已知域名不符（whois: nic.org）", "whois"},
        {"whois says taken to everything", "all taken", "", "",
            {{"taken.org", Verdict::Unknown}, {"free.org", Verdict::Unknown}}, "已知域名不符（whois: zq",
            "已知域名不符（whois: zq", "whois"},
        {"canary=none trusts a private server as it is", "all taken", "", "canary=none\r\n",
            {{"taken.org", Verdict::Taken}, {"free.org", Verdict::Taken}}, "", "", "whois"},
        {"canary= names the registered name", "truth", "", "canary=Mine.org\r\n",
            {{"taken.org", Verdict::Taken}, {"free.org", Verdict::Free}}, "", "", "whois"},
        {"an RDAP service with an empty 404 everywhere hands over to whois", "truth", "404 everywhere", "",
            {{"taken.org", Verdict::Taken}, {"free.org", Verdict::Free}}, "", "已知域名不符（RDAP: ", "whois"},
        {"a truthful RDAP service proves itself", "all free", "truth", "",
            {{"taken.org", Verdict::Taken}, {"free.org", Verdict::Free}}, "", "", "rdap"},
    };
    for (const Case &c : cases) {
        FakeWhoisServer whois([&](const std::string &query) {
            if (c.whoisAnswers == "all free")
                return std::string("NOT FOUND\r\n");
            return c.whoisAnswers == "all taken" ? RegisteredAnswer(query) : TruthfulWhois(query);
        });
        FakeHttpServer rdap([&](const FakeHttpServer::Request &request) {
            FakeHttpServer::Response response;
            const std::string name = request.target.substr(request.target.rfind('/') + 1);
            response.status = c.rdap == "truth" && Registered(name) ? 200 : 404;
            if (response.status == 200)
                response.body = R"({"objectClassName":"domain","ldhName":")" + name + "\"}";
            return response;
        });
        const std::string rdapKey = c.rdap.empty() ? "rdap=none\r\n" : "rdap=http://" + rdap.Address() + "/rdap/\r\n";
        EngineHarness engine(
            "[org]\r\ncount=1\r\nwhois_0=" + whois.Address() + "\r\ntoken_0=NOT FOUND\r\n" + rdapKey + c.moreKeys,
            Settings(2, false, "127.0.0.1:1"));
        std::map<std::string, Verdict> verdicts;
        for (const TDecidedName &record : RunNames(engine, {"org"})) {
            verdicts[record.domainName] = record.verdict;
            EXPECT_EQ(DecidedByText(record.method), c.method) << c.what << ": " << record.domainName;
            if (record.verdict == Verdict::Unknown) {
                EXPECT_NE(record.reason.find(c.reasonHolds), std::string::npos) << c.what << ": " << record.reason;
            }
        }
        EXPECT_EQ(verdicts, c.verdicts) << c.what;
        const TRegistryReports reports = engine.control->Registries();
        ASSERT_EQ(reports.size(), 1u) << c.what;
        if (c.problemHolds.empty()) {
            EXPECT_EQ(reports[0].problem, "") << c.what;
        } else {
            EXPECT_NE(reports[0].problem.find(c.problemHolds), std::string::npos) << c.what << ": " << reports[0].problem;
        }
    }
}

TEST(RouteProof, AWebReportThatCallsEverythingFreeConfirmsNothing)
{
    FakeWhoisServer whois([](const std::string &query) {
        return Registered(query) ? RegisteredAnswer(query) : "No match for \"" + query + "\".\r\n";
    });
    FakeHttpServer web([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response; // a report that finds nothing, whatever it is asked
        const std::string name = request.target.substr(request.target.find('=') + 1);
        response.body = "<pre>No match for \"" + name.substr(0, name.find('&')) + "\".</pre>";
        return response;
    });
    EngineHarness engine("[com]\r\ncount=1\r\nwhois_0=" + whois.Address() + "\r\ntoken_0=No match for\r\nrdap=none\r\n",
        Settings(2, false, web.Address()));
    std::map<std::string, Verdict> verdicts;
    for (const TDecidedName &record : RunNames(engine, {"com"})) {
        verdicts[record.domainName] = record.verdict;
        if (record.verdict == Verdict::Unknown) {
            EXPECT_NE(record.reason.find("已知域名不符（web: "), std::string::npos) << record.reason;
        }
    }
    // Taken stays taken by port 43; the free one cannot be confirmed.
    EXPECT_EQ(verdicts, (std::map<std::string, Verdict>{{"taken.com", Verdict::Taken}, {"free.com", Verdict::Unknown}}));
}

TEST(RouteProof, TheFastChecksMadeUpNamesAreAskedUnderEveryExtension)
{
    FakeWhoisServer whois(TruthfulWhois);
    EngineHarness engine(WhoisSection("org", whois.Address(), "NOT FOUND") + WhoisSection("cn", whois.Address(), "NOT FOUND"),
        Settings(1, true, "127.0.0.1:1"));
    // Every org name resolves (a wildcard); cn names only when registered.
    engine.resolver->otherwise = [](const std::string &host) {
        return host.ends_with(".org") || (host.ends_with(".cn") && Registered(host))
            ? std::optional<std::string>("7.7.7.7")
            : std::nullopt;
    };
    std::map<std::string, std::pair<Verdict, std::string>> records;
    for (const TDecidedName &record : RunNames(engine, {"org", "cn"}))
        records[record.domainName] = {record.verdict, std::string(DecidedByText(record.method))};
    EXPECT_EQ(records, (std::map<std::string, std::pair<Verdict, std::string>>{
                           {"taken.org", {Verdict::Taken, "whois"}},
                           {"free.org", {Verdict::Free, "whois"}},
                           {"taken.cn", {Verdict::Taken, "dns"}},
                           {"free.cn", {Verdict::Free, "whois"}},
                       }));
}

// The free canary is a name no server can have learnt: drawn from the
// system's random source for every proof, however the shared generator
// was seeded.
TEST(RouteProof, EveryProofAsksAFreshFreeName)
{
    SharedRandom::Seed(7);
    const std::string first = FreeCanaryName("org");
    SharedRandom::Seed(7);
    EXPECT_NE(FreeCanaryName("org"), first);
    EXPECT_TRUE(first.starts_with("zq") && first.ends_with("x.org")) << first;

    TRouteProofs proofs(std::chrono::milliseconds(0)); // every call proves again
    std::vector<std::string> freeNamesAsked;
    const TRouteProofs::Ask ask = [&](const std::string &name) {
        if (name == "nic.org")
            return Outcome::Taken();
        freeNamesAsked.push_back(name);
        return Outcome::Free();
    };
    const std::atomic<bool> stopped = false;
    for (int proof = 0; proof < 2; ++proof) {
        EXPECT_EQ(proofs.Ensure("org/whois", "whois", {"nic.org", "org"}, 0, ask, stopped).standing,
            TRouteProofs::Standing::Proven);
    }
    ASSERT_EQ(freeNamesAsked.size(), 2u);
    EXPECT_NE(freeNamesAsked[0], freeNamesAsked[1]);
    EXPECT_TRUE(freeNamesAsked[0].ends_with(".org")) << freeNamesAsked[0];
}

TEST(RouteProof, NamesWaitingForAProofThatProvesNothingTakeItsOutcomeWithoutAskingAgain)
{
    // A silent route costs its time-out once, not once for every name that
    // waited for its proof.
    TRouteProofs proofs;
    const TCanaries canaries{"nic.se", "se", false};
    std::atomic<int> asked{0};
    std::atomic<bool> release{false};
    const std::atomic<bool> stopped{false};
    const TRouteProofs::Ask ask = [&](const std::string &) {
        ++asked;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Outcome::Unreachable(ReasonCode::Timeout);
    };
    std::vector<TRouteProofs::Result> results(4);
    std::vector<std::thread> names;
    for (TRouteProofs::Result &result : results)
        names.emplace_back([&] { result = proofs.Ensure("se/whois", "whois", canaries, 0, ask, stopped); });
    while (asked == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the others wait for the proof meanwhile
    release = true;
    for (std::thread &name : names)
        name.join();
    EXPECT_EQ(asked, 1);
    for (const TRouteProofs::Result &result : results) {
        EXPECT_EQ(result.standing, TRouteProofs::Standing::Unproven);
        EXPECT_EQ(result.outcome.reasonCode, ReasonCode::Timeout);
    }
}

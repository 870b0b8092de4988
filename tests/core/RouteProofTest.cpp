/*
 * Checks that a route's answers count only after it has answered rightly for a name known to be
 * registered and for one known to be free. The first three tests run a whole word-list search
 * through EngineHarness against fake servers and compare the filed verdicts, reasons and deciding
 * methods. The last two work on TRouteProofs directly, on an event loop of their own, with a
 * coroutine in place of a server so that its questions can be counted. Registered is the one truth
 * the fakes share; a fake that departs from it is the lie under test.
 */
#include "EngineHarness.h"
#include "FakeServers.h"
#include "engine/RouteProofs.h"
#include "util/EventLoop.h"
#include "util/SharedRandom.h"
#include "util/Task.h"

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
    // The prefixes after "t" are for canaries such as nic.org and mine.org, which reach the same
    // fakes as the searched words. The comparison is case-sensitive, so a canary has to arrive in
    // lower case.
    return name.starts_with("t") || name.starts_with("nic.") || name.starts_with("verisign.")
        || name.starts_with("mine.");
}

std::string TruthfulWhois(const std::string &query)
{
    // The free answer has to contain the token_0 text of the sections that use this fake, or free
    // names would no longer be recognised.
    return Registered(query) ? RegisteredAnswer(query) : "NOT FOUND\r\n";
}

std::vector<TDecidedName> RunNames(EngineHarness &engine, const std::vector<std::string> &extensions)
{
    std::vector<TDecidedName> records;
    // Connected before the start so that no batch is missed. Records arrive in the order they were
    // decided and include the undecided ones.
    QObject::connect(&engine.dm->Results(), &TResultStore::Batch,
        [&](const std::vector<TDecidedName> &batch) { records.insert(records.end(), batch.begin(), batch.end()); });
    engine.dm->SetWordList({"taken", "free"});
    engine.dm->SetExtensions(extensions);
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. After a time-out the caller still gets the records collected so far.
    EXPECT_TRUE(engine.WaitForEnd());
    return records;
}

} // namespace

// Each case searches "taken" and "free" under org. When a route fails its canary, the names go on
// to the next route if there is one and still get a verdict; if there is none, they are filed as
// Unknown with the failure as their reason. Either way the registry's report keeps the failure.
TEST(RouteProof, ARouteThatFailsItsCanaryDecidesNothing)
{
    struct Case {
        const char *what;
        std::string whoisAnswers; // "truth", "all free", "all taken"
        // Empty switches RDAP off for the section; otherwise the section points at the fake
        // service.
        std::string rdap;         // "", "404 everywhere", "truth"
        std::string moreKeys;
        std::map<std::string, Verdict> verdicts;
        std::string reasonHolds;  // in every undecided name's reason
        // Empty means that the report must be empty too, unlike reasonHolds, where an empty text
        // matches any reason.
        std::string problemHolds; // in the registry's report
        std::string method;       // that decided every name
    };
    // "all free" fails at nic.org, which it calls free. "all taken" is right about nic.org and
    // fails at the free canary, whose random name is known only by its start, "zq". "Mine.org"
    // passes only when it is asked as mine.org, since Registered knows no capitals. In the last
    // row whois lies, yet the report stays empty: RDAP has proved itself and decides both names.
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
        // Both servers are declared before the engine and so are destroyed after it; the engine
        // never outlives an address it may still ask.
        FakeWhoisServer whois([&](const std::string &query) {
            if (c.whoisAnswers == "all free")
                return std::string("NOT FOUND\r\n");
            return c.whoisAnswers == "all taken" ? RegisteredAnswer(query) : TruthfulWhois(query);
        });
        FakeHttpServer rdap([&](const FakeHttpServer::Request &request) {
            FakeHttpServer::Response response;
            // The name is the last part of the path: "/rdap/domain/taken.org" gives "taken.org".
            const std::string name = request.target.substr(request.target.rfind('/') + 1);
            // A 404 is RDAP's normal answer for a name that is not registered, so the bare status
            // is a lie only for registered names such as nic.org.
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
            // Undecided names are checked as well: a name that whois left open still carries
            // "whois" as its method.
            EXPECT_EQ(DecidedByText(record.method), c.method) << c.what << ": " << record.domainName;
            if (record.verdict == Verdict::Unknown) {
                EXPECT_NE(record.reason.find(c.reasonHolds), std::string::npos) << c.what << ": " << record.reason;
            }
        }
        // Compared as a map because two workers finish in no fixed order; a missing or an extra
        // name fails here too.
        EXPECT_EQ(verdicts, c.verdicts) << c.what;
        const TRegistryReports reports = engine.control->Registries();
        ASSERT_EQ(reports.size(), 1u) << c.what;
        if (c.problemHolds.empty()) {
            EXPECT_EQ(reports[0].problem, "") << c.what;
        } else {
            EXPECT_NE(reports[0].problem.find(c.problemHolds), std::string::npos)
                << c.what << ": " << reports[0].problem;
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
        // The name stands between the first "=" and the next "&". Without an "&", find gives npos
        // and substr keeps the rest of the target.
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
    EXPECT_EQ(
        verdicts, (std::map<std::string, Verdict>{{"taken.com", Verdict::Taken}, {"free.com", Verdict::Unknown}}));
}

TEST(RouteProof, TheFastChecksMadeUpNamesAreAskedUnderEveryExtension)
{
    FakeWhoisServer whois(TruthfulWhois);
    EngineHarness engine(
        WhoisSection("org", whois.Address(), "NOT FOUND") + WhoisSection("cn", whois.Address(), "NOT FOUND"),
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
    EXPECT_EQ(records,
        (std::map<std::string, std::pair<Verdict, std::string>>{
            {"taken.org", {Verdict::Taken, "whois"}},
            {"free.org", {Verdict::Free, "whois"}},
            {"taken.cn", {Verdict::Taken, "dns"}},
            {"free.cn", {Verdict::Free, "whois"}},
        }));
}

namespace {

// `names` proofs of `route` at once on one event loop, as the loops of a run
// ask them; their results in the order they ended.
std::vector<TRouteProofs::Result> ProveOnALoop(TRouteProofs &proofs, const std::string &route,
    const TCanaries &canaries, const TRouteProofs::AskOn &ask, int names, TEventLoop **running = nullptr)
{
    TEventLoop loop;
    // Handed out before the first proof is spawned, because ask may need the loop to sleep on. The
    // pointer is valid only until this function returns.
    if (running)
        *running = &loop;
    std::vector<TRouteProofs::Result> results;
    for (int name = 0; name < names; ++name) {
        Spawn(
            proofs.EnsureOn(loop, route, "whois", canaries, 0, ask),
            [&](TRouteProofs::Result result) {
                results.push_back(std::move(result));
                // The last result ends the loop. An exception ends it at once, which leaves fewer
                // results than names for the caller's size check to catch.
                if (static_cast<int>(results.size()) == names)
                    loop.Quit();
            },
            [&](std::exception_ptr) { loop.Quit(); });
    }
    // Bounds a proof that never ends: after 20 s the loop quits with what it has, and the caller's
    // size check fails.
    loop.AddTimer(std::chrono::steady_clock::now() + std::chrono::seconds(20), [&] { loop.Quit(); });
    loop.Run();
    return results;
}

} // namespace

// The free canary is a name no server can have learnt: drawn from the
// system's random source for every proof, however the shared generator
// was seeded.
TEST(RouteProof, EveryProofAsksAFreshFreeName)
{
    // With the same seed set twice, a name drawn from SharedRandom would come out the same twice.
    SharedRandom::Seed(7);
    const std::string first = FreeCanaryName("org");
    SharedRandom::Seed(7);
    EXPECT_NE(FreeCanaryName("org"), first);
    EXPECT_TRUE(first.starts_with("zq") && first.ends_with("x.org")) << first;

    TRouteProofs proofs(std::chrono::milliseconds(0)); // every call proves again
    std::vector<std::string> freeNamesAsked;
    // Kept in a named variable because a coroutine lambda's captures live in the lambda object,
    // which has to outlast the tasks made from it.
    const TRouteProofs::AskOn ask = [&](const std::string &name) -> Task<Outcome> {
        if (name == "nic.org")
            co_return Outcome::Taken();
        freeNamesAsked.push_back(name);
        co_return Outcome::Free();
    };
    // Each round asks nic.org and one free name, so two rounds leave exactly two entries in
    // freeNamesAsked.
    for (int proof = 0; proof < 2; ++proof) {
        const std::vector<TRouteProofs::Result> results = ProveOnALoop(proofs, "org/whois", {"nic.org", "org"}, ask, 1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].standing, TRouteProofs::Standing::Proven);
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
    int asked = 0;
    // Filled in by ProveOnALoop before any proof starts, which is why ask captures it by reference
    // and reads it only when called.
    TEventLoop *running = nullptr;
    const TRouteProofs::AskOn ask = [&](const std::string &) -> Task<Outcome> {
        ++asked;
        // The others wait for the proof meanwhile.
        co_await running->SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
        co_return Outcome::Unreachable(ReasonCode::Timeout);
    };
    const std::vector<TRouteProofs::Result> results
        = ProveOnALoop(proofs, "se/whois", {"nic.se", "se", false}, ask, 4, &running);
    // The time-out at one canary ends the proof without a question about the other, and the three
    // waiting names take over that result.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(results.size(), 4u);
    for (const TRouteProofs::Result &result : results) {
        EXPECT_EQ(result.standing, TRouteProofs::Standing::Unproven);
        EXPECT_EQ(result.outcome.reasonCode, ReasonCode::Timeout);
    }
}

#include "EngineHarness.h"
#include "FakeServers.h"
#include "checkers/TextTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <set>

namespace {

TSearchRules WordListRules()
{
    TSearchRules rules;
    rules.ModeIndex = 3;
    return rules;
}

std::set<std::string> AllListed(const TDM_Common &dm)
{
    std::set<std::string> names;
    for (const TResultListModel *list : {&dm.FreeList, &dm.TakenList}) {
        for (int row = 0; row < list->Count(); ++row)
            names.insert(list->Row(row).DomainName);
    }
    return names;
}

} // namespace

TEST(SearchRun, EachWorkerTakesItsLabelThroughEveryExtensionInOrder)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("Domain Name: taken"); });
    EngineHarness engine(WhoisSection("com", whois.Address(), "No match for")
                             + WhoisSection("net", whois.Address(), "No match for")
                             + WhoisSection("cn", whois.Address(), "no matching record"),
                         Settings(2, false, "127.0.0.1:1"));
    engine.dm->WordList = {"a", "b"};
    engine.dm->Extensions = {"com", "net", "cn"};
    engine.control->StartSearch(WordListRules());
    EXPECT_EQ(engine.control->SearchThreadNames(), (std::vector<QString>{"Search0", "Search1"}));
    ASSERT_TRUE(engine.WaitForEnd());

    std::vector<std::string> forA, forB;
    for (const std::string &query : whois.Queries())
        (query.starts_with("a.") ? forA : forB).push_back(query);
    EXPECT_EQ(forA, (std::vector<std::string>{"a.com", "a.net", "a.cn"}));
    EXPECT_EQ(forB, (std::vector<std::string>{"b.com", "b.net", "b.cn"}));
    EXPECT_EQ(engine.dm->TakenCount, 6);
    EXPECT_EQ(engine.ended->at(0).at(0).toBool(), false);
    EXPECT_EQ(engine.dm->RunningThreads, 0);
    EXPECT_FALSE(engine.control->IsRunning());
}

TEST(SearchRun, WebCheckDecidesComAndUnknownSectionsAreFiledAsTaken)
{
    FakeWhoisServer whois([](const std::string &query) {
        return query == "free.org" ? std::string("NOT FOUND") : std::string("No match for \"") + query + "\"";
    });
    FakeHttpServer web([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        const bool free = request.target.find("free.com") != std::string::npos
                          || request.target.find("free.net") != std::string::npos;
        response.body = free ? "No match for" : "Registrar: x";
        return response;
    });
    EngineHarness engine(WhoisSection("com", whois.Address(), "No match for")
                             + WhoisSection("net", whois.Address(), "No match for")
                             + WhoisSection("org", whois.Address(), "NOT FOUND")
                             + WhoisSection("cn", "", "no matching record"),
                         Settings(3, false, web.Address()));
    engine.dm->WordList = {"free", "taken"};
    engine.dm->Extensions = {"com", "net", "org", "cn"};
    engine.control->StartSearch(WordListRules());
    ASSERT_TRUE(engine.WaitForEnd());

    std::set<std::string> free;
    for (int row = 0; row < engine.dm->FreeList.Count(); ++row)
        free.insert(engine.dm->FreeList.Row(row).DomainName);
    EXPECT_EQ(free, (std::set<std::string>{"free.com", "free.net", "free.org"}));
    EXPECT_EQ(engine.dm->TakenCount, 5); // taken.com, taken.net, taken.org and both cn names
    EXPECT_EQ(web.Requests().size(), 4u); // only the com and net names that whois called free
    int unknown = 0;
    for (int row = 0; row < engine.dm->TakenList.Count(); ++row)
        unknown += engine.dm->TakenList.Row(row).DomainName.ends_with(".cn");
    EXPECT_EQ(unknown, 2);
}

TEST(SearchRun, FastCheckDecidesResolvingNamesWithoutWhois)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(1, true, "127.0.0.1:1"));
    engine.resolver->answers = {{"up.cn", "1.1.1.1"}, {"www.webonly.cn", "2.2.2.2"}, {"trap.cn", "9.9.9.9"}};
    engine.resolver->otherwise = [](const std::string &host) {
        return host.starts_with("DNSRedirect") ? std::optional<std::string>("9.9.9.9") : std::nullopt;
    };
    engine.dm->WordList = {"up", "webonly", "trap", "down"};
    engine.dm->Extensions = {"cn"};
    engine.control->StartSearch(WordListRules());
    ASSERT_TRUE(engine.WaitForEnd());

    EXPECT_EQ(engine.dm->RedirectAddresses, std::vector<std::string>{"9.9.9.9"});
    // A redirect address counts as no answer: trap.cn goes on to whois.
    const std::vector<std::string> queries = whois.Queries();
    EXPECT_EQ(std::set<std::string>(queries.begin(), queries.end()), (std::set<std::string>{"trap.cn", "down.cn"}));
    EXPECT_EQ(engine.dm->TakenCount, 2);
    EXPECT_EQ(engine.dm->FreeCount, 2);
}

TEST(SearchRun, StopCutsQueriesThatNeverAnswerAndEveryNameIsStillReported)
{
    FakeWhoisServer whois;
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(3, false, "127.0.0.1:1"));
    engine.dm->WordList = {"a", "b", "c", "d", "e"};
    engine.dm->Extensions = {"cn"};
    engine.control->StartSearch(WordListRules());
    ASSERT_TRUE(engine.WaitFor([&] { return whois.QueryCount() == 3; }));

    engine.control->StopSearch(false);
    EXPECT_TRUE(engine.dm->Stopping);
    EXPECT_TRUE(engine.control->SearchThreadNames().empty());
    ASSERT_TRUE(engine.WaitForEnd(10000));
    EXPECT_EQ(engine.ended->at(0).at(0).toBool(), true);
    engine.control->EndStopping();
    EXPECT_EQ(engine.dm->TakenCount, 3); // reported as registered, no new names taken
    EXPECT_EQ(whois.QueryCount(), 3u);
}

TEST(SearchRun, TwentyWorkersReportEveryCandidateExactlyOnce)
{
    FakeWhoisServer whois([](const std::string &query) {
        return (query[3] - '0') % 2 == 0 ? std::string("no matching record") : std::string("registered");
    });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(20, false, "127.0.0.1:1"));
    engine.dm->Extensions = {"cn"};
    TSearchRules rules;
    rules.ModeIndex = 1;
    rules.CharKind = 1; // digits
    rules.NameLength = 4;
    engine.control->StartSearch(rules);
    ASSERT_TRUE(engine.WaitForEnd(120000));

    EXPECT_EQ(engine.dm->FreeCount + engine.dm->TakenCount, 10000);
    EXPECT_EQ(engine.dm->FreeCount, 5000);
    EXPECT_EQ(engine.dm->FreeList.Count() + engine.dm->TakenList.Count(), 10000);
    const std::set<std::string> listed = AllListed(*engine.dm);
    EXPECT_EQ(listed.size(), 10000u);
    EXPECT_EQ(*listed.begin(), "0000.cn");
    EXPECT_EQ(*listed.rbegin(), "9999.cn");
    EXPECT_EQ(engine.ended->count(), 1);
}

TEST(SearchRun, SingleNameModeAndAThreadCountBelowOne)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(-3, false, "127.0.0.1:1"));
    engine.dm->WordList = {"earlier", "words"};
    engine.dm->Extensions = {"cn"};
    TSearchRules rules;
    rules.ModeIndex = 4;
    rules.Prefix = "My";
    rules.SingleName = " Name ";
    engine.control->StartSearch(rules);
    EXPECT_EQ(engine.control->SearchThreadNames().size(), 10u);
    ASSERT_TRUE(engine.WaitForEnd());
    EXPECT_EQ(whois.Queries(), std::vector<std::string>{"myname.cn"}); // typed blanks are no part of a name
    EXPECT_EQ(engine.dm->WordList, std::vector<std::string>{"Name"});
    EXPECT_EQ(engine.dm->FreeList.Row(0).LabelLength, 6);
}

TEST(SearchRun, SequentialLengthZeroEndsAtOnceAndUnreadableDictionaryChangesNothing)
{
    EngineHarness engine(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(4, false, "127.0.0.1:1"));
    engine.dm->Extensions = {"cn"};
    engine.dm->FreeList.Append(TResultRow{"kept.cn", 4, 0});

    TSearchRules dictionary;
    dictionary.ModeIndex = 2;
    dictionary.DictionaryPath = engine.dir.filePath(QStringLiteral("missing.txt"));
    EXPECT_THROW(engine.control->StartSearch(dictionary), std::runtime_error);
    EXPECT_EQ(engine.dm->FreeList.Count(), 1);
    EXPECT_FALSE(engine.control->IsRunning());

    TSearchRules rules;
    rules.ModeIndex = 1;
    rules.NameLength = 0;
    engine.control->StartSearch(rules);
    ASSERT_TRUE(engine.WaitForEnd());
    EXPECT_EQ(engine.dm->FreeCount + engine.dm->TakenCount, 0);
    EXPECT_EQ(engine.dm->FreeList.Count(), 0);
}

TEST(SearchRun, ShutdownDuringARunEndsPromptly)
{
    FakeWhoisServer whois;
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    FakeHttpServer web([](const FakeHttpServer::Request &) { return FakeHttpServer::Response{}; });
    web.SetNeverAnswer(true);
    EngineHarness engine(WhoisSection("cn", whois.Address(), "x"), Settings(4, false, web.Address()));
    engine.dm->WordList = {"a", "b", "c", "d", "e", "f"};
    engine.dm->Extensions = {"cn"};
    engine.control->StartSearch(WordListRules());
    ASSERT_TRUE(engine.WaitFor([&] { return whois.QueryCount() == 4; }));
    EXPECT_TRUE(engine.control->Shutdown());
    EXPECT_EQ(engine.dm->TakenCount, 0); // nothing more is served after closing
}

TEST(SearchRun, AWorkerStuckInALookupIsReportedNotEndedWithTheProcess)
{
    EngineHarness engine(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, true, "127.0.0.1:1"));
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
    engine.resolver->otherwise = [&](const std::string &) -> std::optional<std::string> {
        while (hold) {
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    };
    engine.dm->WordList = {"a"};
    engine.dm->Extensions = {"cn"};
    engine.control->StartSearch(WordListRules());
    hold = true; // the lookups of the run itself cannot be cut
    ASSERT_TRUE(engine.WaitFor([&] { return holding.load(); }));
    EXPECT_FALSE(engine.control->Shutdown()); // the core reports it and goes on; main() decides
    EXPECT_FALSE(engine.control->Shutdown());
    hold = false;
    ASSERT_TRUE(engine.WaitFor([&] { return engine.control->Shutdown(); }, 10000));
}

TEST(SearchRun, NamesNoRegistryCanHoldAreSkippedNotQueriedNorFiled)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(3, false, "127.0.0.1:1"));
    engine.dm->Extensions = {"cn"};
    const std::string longest(63, 'a');
    const QString path = engine.dir.filePath(QStringLiteral("words.txt"));
    WriteFileAtomically(path, "good\nbad name\n\xd6\xd0\xce\xc4\n-lead\ntrail-\n" + longest + "\n" + longest
                                  + "a\n&x\nq\x01\n\n");
    TSearchRules rules;
    rules.ModeIndex = 2;
    rules.DictionaryPath = path;
    engine.control->StartSearch(rules);
    ASSERT_TRUE(engine.WaitForEnd());
    std::vector<std::string> queries = whois.Queries();
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<std::string>{longest + ".cn", "good.cn"}));
    EXPECT_EQ(engine.dm->FreeCount, 2);
    EXPECT_EQ(engine.dm->TakenCount, 0);
    EXPECT_EQ(engine.dm->SkippedCount, 8);
}

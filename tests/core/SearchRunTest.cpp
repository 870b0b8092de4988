/*
 * Runs whole searches through EngineHarness against fake whois, web and DNS sources, and checks
 * what is filed, which questions reached the servers and when. The usual path is to set words and
 * extensions, take a RunConfig from the harness, start, wait for the end and only then compare,
 * because workers finish in no fixed order. Where a stop, a shutdown or a resume has to meet work
 * in flight, a fake server or resolver is held back and the test first waits until it has been
 * reached. The RunConfig test starts no search, and the last two tests continue one from a
 * TRunState.
 */
#include "EngineHarness.h"
#include "FakeServers.h"
#include "StoredRows.h"
#include "engine/RunState.h"
#include "settings/AtomicFile.h"
#include "settings/WhoisTable.h"
#include "util/IdnName.h"
#include "util/TextTools.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace {

// Gathers the decided names into a set, so that a name filed twice makes the set smaller than the
// number of rows.
std::set<std::string> AllListed(const TDM_Common &dm)
{
    std::set<std::string> names;
    for (const TDecidedName &row : dm.Results().Rows()) {
        if (row.verdict != Verdict::Unknown)
            names.insert(row.domainName);
    }
    return names;
}

} // namespace

TEST(SearchRun, EveryLabelIsAskedOnceUnderEveryExtension)
{
    FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); });
    EngineHarness engine(WhoisSection("com", whois.Address(), "No match for")
            + WhoisSection("net", whois.Address(), "No match for")
            + WhoisSection("cn", whois.Address(), "no matching record"),
        Settings(2, false, "127.0.0.1:1"));
    engine.dm->SetWordList({"a", "b"});
    engine.dm->SetExtensions({"com", "net", "cn"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    // This is the number of queries the run may have open, not the number sent so far: a run with
    // a single name and ten workers reports 10.
    EXPECT_EQ(engine.control->QueriesInFlight(), 2);
    ASSERT_TRUE(engine.WaitForEnd());

    std::vector<std::string> queries = whois.Queries();
    std::sort(queries.begin(), queries.end());
    // Two labels under three extensions make exactly six queries; a canary or a repeated question
    // would make the list longer.
    EXPECT_EQ(queries, (std::vector<std::string>{"a.cn", "a.com", "a.net", "b.cn", "b.com", "b.net"}));
    EXPECT_EQ(engine.dm->Results().TakenCount(), 6);
    // The signal's first argument tells whether the run was stopped: false here, true after Stop.
    EXPECT_EQ(engine.ended->at(0).at(0).toBool(), false);
    EXPECT_EQ(engine.control->RunningThreads(), 0);
    EXPECT_FALSE(engine.control->IsRunning());
}

TEST(SearchRun, WebCheckDecidesComAndNetAndSectionsWithoutServerAreUnknown)
{
    // Port 43 calls every com and net name free, even taken.com, so only the web report can tell
    // them apart. org has no web step, and there this answer is final.
    FakeWhoisServer whois([](const std::string &query) {
        if (query.ends_with(".org"))
            return query == "free.org" ? std::string("NOT FOUND") : RegisteredAnswer(query);
        return std::string("No match for \"") + query + "\"";
    });
    FakeHttpServer web([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        // From "...=free.com&..." this cuts out "free.com": the text between the first "=" and the
        // first "&".
        const size_t nameAt = request.target.find("=") + 1;
        const std::string name = request.target.substr(nameAt, request.target.find("&") - nameAt);
        const bool free = name == "free.com" || name == "free.net";
        response.body = free ? "No match for \"" + name + "\"." : "Domain Name: " + name + "\nRegistrar: x";
        return response;
    });
    EngineHarness engine(WhoisSection("com", whois.Address(), "No match for")
            + WhoisSection("net", whois.Address(), "No match for") + WhoisSection("org", whois.Address(), "NOT FOUND")
            + WhoisSection("cn", "", "no matching record"),
        Settings(3, false, web.Address()));
    engine.dm->SetWordList({"free", "taken"});
    engine.dm->SetExtensions({"com", "net", "org", "cn"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    ASSERT_TRUE(engine.WaitForEnd());

    std::set<std::string> free;
    for (const TDecidedName &row : StoredRows(engine.dm->Results(), Verdict::Free))
        free.insert(row.domainName);
    EXPECT_EQ(free, (std::set<std::string>{"free.com", "free.net", "free.org"}));
    EXPECT_EQ(engine.dm->Results().TakenCount(), 3); // taken.com, taken.net, taken.org
    EXPECT_EQ(web.Requests().size(), 4u);            // only the com and net names that whois called free
    // No server for cn: both cn names are undecided, never taken.
    const std::vector<TDecidedName> unknown = StoredRows(engine.dm->Results(), Verdict::Unknown);
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_TRUE(unknown[0].domainName.ends_with(".cn"));
    EXPECT_EQ(unknown[0].reason, "whois服务器设置错误");
}

TEST(SearchRun, FastCheckDecidesResolvingNamesWithoutWhois)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(1, true, "127.0.0.1:1"));
    engine.resolver->answers = {{"up.cn", "1.1.1.1"}, {"www.webonly.cn", "2.2.2.2"}, {"trap.cn", "9.9.9.9"}};
    engine.resolver->otherwise = [](const std::string &host) {
        return host.starts_with("DNSRedirect") ? std::optional<std::string>("9.9.9.9") : std::nullopt;
    };
    engine.dm->SetWordList({"up", "webonly", "trap", "down"});
    engine.dm->SetExtensions({"cn"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    ASSERT_TRUE(engine.WaitForEnd());

    // A redirect address counts as no answer: trap.cn goes on to whois.
    const std::vector<std::string> queries = whois.Queries();
    EXPECT_EQ(std::set<std::string>(queries.begin(), queries.end()), (std::set<std::string>{"trap.cn", "down.cn"}));
    // up.cn and webonly.cn are taken by DNS alone. trap.cn and down.cn are free by the fake's
    // answer, which is the same for every name.
    EXPECT_EQ(engine.dm->Results().TakenCount(), 2);
    EXPECT_EQ(engine.dm->Results().FreeCount(), 2);
}

TEST(SearchRun, StopCutsQueriesThatNeverAnswerAndFilesNothingInFlight)
{
    FakeWhoisServer whois;
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(3, false, "127.0.0.1:1"));
    engine.dm->SetWordList({"a", "b", "c", "d", "e"});
    engine.dm->SetExtensions({"cn"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    // Waits until all three workers have a query out, so that the stop meets open queries with two
    // names still unsent. The count of 3 at the end shows that those two were never asked.
    ASSERT_TRUE(engine.WaitFor([&] { return whois.QueryCount() == 3; }));

    const auto stopAsked = std::chrono::steady_clock::now();
    engine.control->Stop(false);
    // Allows twice the 5 s checked below, so that a slow stop fails at the measured time rather
    // than at this wait.
    ASSERT_TRUE(engine.WaitForEnd(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, std::chrono::seconds(5));
    EXPECT_EQ(engine.ended->at(0).at(0).toBool(), true);
    EXPECT_EQ(engine.control->RunningThreads(), 0);
    EXPECT_EQ(engine.dm->Results().TakenCount(), 0); // cut short: nothing decided them
    EXPECT_EQ(engine.dm->Results().FreeCount(), 0);
    EXPECT_EQ(whois.QueryCount(), 3u);
}

TEST(SearchRun, TwentyWorkersReportEveryCandidateExactlyOnce)
{
    FakeWhoisServer whois([](const std::string &query) {
        // Index 3 is the last digit of a four-digit label: "0012.cn" gives 2, which is even and so
        // free. Half of the 10000 names end in an even digit, hence the 5000 below.
        return (query[3] - '0') % 2 == 0 ? std::string("no matching record") : RegisteredAnswer(query);
    });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(20, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    RunConfig config = engine.Config(RunMode::Sequential);
    config.charKind = CharKind::Digits;
    config.nameLength = 4;
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitForEnd(120000));

    EXPECT_EQ(engine.dm->Results().FreeCount() + engine.dm->Results().TakenCount(), 10000);
    EXPECT_EQ(engine.dm->Results().FreeCount(), 5000);
    // The counters, the rows and the set of distinct names have to agree on 10000. A lost name
    // lowers all three; a name filed twice in place of another lowers only the set.
    EXPECT_EQ(engine.dm->Results().Rows().size(), 10000u);
    const std::set<std::string> listed = AllListed(*engine.dm);
    EXPECT_EQ(listed.size(), 10000u);
    EXPECT_EQ(*listed.begin(), "0000.cn");
    EXPECT_EQ(*listed.rbegin(), "9999.cn");
    // Twenty workers finish, but the end of the run is announced once.
    EXPECT_EQ(engine.ended->count(), 1);
}

TEST(SearchRun, SingleNameModeAndAThreadCountBelowOne)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    // A thread count below one is not used as it stands: -3 gives the ten workers expected below.
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(-3, false, "127.0.0.1:1"));
    // Words from an earlier search stay set, and single-name mode has to ignore them.
    engine.dm->SetWordList({"earlier", "words"});
    engine.dm->SetExtensions({"cn"});
    RunConfig config = engine.Config(RunMode::SingleName);
    // The prefix and the trimmed name are joined and lowered: "My" and " Name " give "myname",
    // whose six letters are the labelLength checked at the end.
    config.prefix = "My";
    config.singleName = " Name ";
    engine.control->StartSearch(config);
    EXPECT_EQ(engine.control->QueriesInFlight(), 10);
    ASSERT_TRUE(engine.WaitForEnd());
    EXPECT_EQ(whois.Queries(), std::vector<std::string>{"myname.cn"}); // typed blanks are no part of a name
    EXPECT_EQ(StoredRows(engine.dm->Results(), Verdict::Free).at(0).labelLength, 6);
}

TEST(SearchRun, SequentialLengthZeroEndsAtOnceAndAFailedStartChangesNothing)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(4, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    // A first run files kept.cn, so that the failed starts have a result they could destroy.
    RunConfig first = engine.Config(RunMode::SingleName);
    first.singleName = "kept";
    engine.control->StartSearch(first);
    ASSERT_TRUE(engine.WaitForEnd());
    // Created after the first run, so that in the loop it can record only a clearing by a failed
    // start.
    QSignalSpy cleared(&engine.dm->Results(), &TResultStore::Cleared);

    for (const char *path : {"missing.txt", "."}) { // no file; a folder
        RunConfig dictionary = engine.Config(RunMode::Dictionary);
        dictionary.dictionaryPath = engine.dir.filePath(QString::fromLatin1(path));
        // The dictionary has to be opened before the old results are cleared; in the other order a
        // wrong path would cost the user the last search.
        EXPECT_THROW(engine.control->StartSearch(dictionary), std::runtime_error);
        EXPECT_EQ(StoredRows(engine.dm->Results(), Verdict::Free).size(), 1u);
        EXPECT_EQ(engine.dm->Results().FreeCount(), 1);
        EXPECT_FALSE(engine.control->IsRunning());
        EXPECT_EQ(cleared.count(), 0);
    }

    RunConfig config = engine.Config(RunMode::Sequential);
    // Length zero gives no candidates at all. The run still starts and ends properly, and it
    // clears kept.cn, so no row is left.
    config.nameLength = 0;
    // Drops the first run's end from the spy, so that only the end of this run is left to wait
    // for.
    engine.ended->clear();
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitForEnd());
    EXPECT_EQ(engine.dm->Results().FreeCount() + engine.dm->Results().TakenCount(), 0);
    EXPECT_EQ(engine.dm->Results().Rows().size(), 0u);
}

TEST(SearchRun, ShutdownDuringARunEndsPromptly)
{
    FakeWhoisServer whois;
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    FakeHttpServer web([](const FakeHttpServer::Request &) { return FakeHttpServer::Response{}; });
    web.SetNeverAnswer(true);
    EngineHarness engine(WhoisSection("cn", whois.Address(), "x"), Settings(4, false, web.Address()));
    engine.dm->SetWordList({"a", "b", "c", "d", "e", "f"});
    engine.dm->SetExtensions({"cn"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    // Shutdown is called only when all four workers wait for an answer that will not come. Its
    // true result means that they have ended all the same.
    ASSERT_TRUE(engine.WaitFor([&] { return whois.QueryCount() == 4; }));
    EXPECT_TRUE(engine.control->Shutdown());
    EXPECT_EQ(engine.dm->Results().TakenCount(), 0); // nothing more is served after closing
}

TEST(SearchRun, AWorkerStuckInALookupIsReportedNotEndedWithTheProcess)
{
    EngineHarness engine(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, true, "127.0.0.1:1"));
    // Both flags are shared between the test's thread and the worker's, which is why they are
    // atomic: hold keeps the lookup inside its loop, and holding tells the test that it got there.
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
    engine.resolver->otherwise = [&](const std::string &host) -> std::optional<std::string> {
        while (hold && !host.starts_with("DNSRedirect")) { // the worker's lookup, not the probe's
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    };
    engine.dm->SetWordList({"a"});
    engine.dm->SetExtensions({"cn"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    hold = true; // the lookups of the run itself cannot be cut
    ASSERT_TRUE(engine.WaitFor([&] { return holding.load(); }));
    // False means that a worker is still running. The second call shows that a failed Shutdown can
    // be repeated and gives the same answer while nothing has changed.
    EXPECT_FALSE(engine.control->Shutdown()); // the core reports it and goes on; main() decides
    EXPECT_FALSE(engine.control->Shutdown());
    // The lookup loops for as long as hold is set, so no later Shutdown could succeed without
    // this.
    hold = false;
    // The resolver's lambda refers to local flags that are destroyed before the engine, so the
    // worker has to be done before the test returns.
    ASSERT_TRUE(engine.WaitFor([&] { return engine.control->Shutdown(); }, 10000));
}

TEST(SearchRun, NamesNoRegistryCanHoldAreSkippedNotQueriedNorFiled)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(3, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    // 63 bytes is the longest label DNS allows; the same word with one more letter is in the file
    // as the first that is too long.
    const std::string longest(63, 'a');
    const QString path = engine.dir.filePath(QStringLiteral("words.txt"));
    // Ten lines, of which three can be asked: "good", the GBK word and the label of 63 letters.
    // The seven skipped are the word with a blank, the two with a hyphen at an end, the label of
    // 64 letters, "&x", the one with a control character and the empty line.
    WriteFileAtomically(
        path, "good\nbad name\n\xd6\xd0\xce\xc4\n-lead\ntrail-\n" + longest + "\n" + longest + "a\n&x\nq\x01\n\n");
    RunConfig config = engine.Config(RunMode::Dictionary);
    config.dictionaryPath = path;
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitForEnd());
    std::vector<std::string> queries = whois.Queries();
    std::sort(queries.begin(), queries.end());
    // The GBK word is Chinese: it is asked as an IDN.
    EXPECT_EQ(queries, (std::vector<std::string>{longest + ".cn", "good.cn", "xn--fiq228c.cn"}));
    EXPECT_EQ(engine.dm->Results().FreeCount(), 3);
    EXPECT_EQ(engine.dm->Results().TakenCount(), 0);
    EXPECT_EQ(engine.dm->Source().Skipped(), 7);
}

TEST(SearchRun, ChineseWordsAreAskedAsIdnAndListedInBothForms)
{
    FakeWhoisServer whois([](const std::string &query) {
        // The dot matters: the encoded form of 中文网站 also begins with "xn--fiq228c", and without
        // the dot it would be called registered as well.
        return query.starts_with("xn--fiq228c.") ? RegisteredAnswer(query) : std::string("No match for");
    });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "No match for"), Settings(2, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    const QString path = engine.dir.filePath(QStringLiteral("words.txt"));
    // UTF-8 words, one with a Latin capital, one IDNA 2008 refuses (a symbol).
    WriteFileAtomically(path, "中文\nAbc中文\n中文网站\n笑\xE2\x98\xBA\nplain\n");
    RunConfig config = engine.Config(RunMode::Dictionary);
    config.dictionaryPath = path;
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitForEnd());

    std::vector<std::string> queries = whois.Queries();
    std::sort(queries.begin(), queries.end());
    // "Abc中文" is lowered before it is encoded, so it is asked, and later shown, as abc中文. The word
    // with the symbol is missing here and counted as skipped.
    EXPECT_EQ(queries,
        (std::vector<std::string>{"plain.cn", "xn--abc-x68do18h.cn", "xn--fiq228c.cn", "xn--fiq228c37oz8d.cn"}));
    EXPECT_EQ(engine.dm->Source().Skipped(), 1);
    QStringList shown;
    // A plain ASCII name is shown as it is; an IDN is shown in its own script with the encoded
    // name in brackets.
    for (const TDecidedName &row : engine.dm->Results().Rows())
        shown << QString::fromStdString(IdnDisplayName(row.domainName));
    shown.sort();
    EXPECT_EQ(shown,
        (QStringList{QStringLiteral("abc中文.cn (xn--abc-x68do18h.cn)"), QStringLiteral("plain.cn"),
            QStringLiteral("中文.cn (xn--fiq228c.cn)"), QStringLiteral("中文网站.cn (xn--fiq228c37oz8d.cn)")}));

    // The window's word list and prefix come as GBK bytes; 丄's second byte is an ASCII "A".
    EngineHarness window(WhoisSection("cn", whois.Address(), "No match for"), Settings(2, false, "127.0.0.1:1"));
    window.dm->SetExtensions({"cn"});
    // The same fake serves both engines, so the queries of the first run are counted here and
    // erased before the second run is compared.
    const auto before = static_cast<std::ptrdiff_t>(whois.Queries().size());
    // With the prefix these words become 我中文, 我a and 我丄. The last has to be decoded as one
    // character before letters are lowered: lowering byte by byte would turn 0x41 into 0x61 and so
    // make another character of it.
    window.dm->SetWordList({"\xd6\xd0\xce\xc4", "A", "\x81\x41"});
    RunConfig words = window.Config(RunMode::WordList);
    words.prefix = "\xce\xd2"; // 我
    window.control->StartSearch(words);
    ASSERT_TRUE(window.WaitForEnd());
    queries = whois.Queries();
    queries.erase(queries.begin(), queries.begin() + before);
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<std::string>{"xn--8gqr20c.cn", "xn--a-j14b.cn", "xn--fiqt89b8pc.cn"}));
}

TEST(SearchRun, AResolverThatNeverAnswersHoldsNoStartAndIsNotAskedOutsideFastMode)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    // The plain run must never ask the resolver; the fast run needs it, but its start must not
    // wait for it.
    for (const bool fast : {false, true}) {
        EngineHarness engine(
            WhoisSection("cn", whois.Address(), "no matching record"), Settings(2, fast, "127.0.0.1:1"));
        // Every lookup stays in the handler until this is set, so whatever happens before then
        // happened without an answer from DNS.
        std::atomic<bool> release{false};
        engine.resolver->otherwise = [&](const std::string &) -> std::optional<std::string> {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::nullopt;
        };
        engine.dm->SetExtensions({"cn"});
        RunConfig config = engine.Config(RunMode::SingleName);
        config.singleName = "name";
        const auto asked = std::chrono::steady_clock::now();
        engine.control->StartSearch(config);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2)) << fast; // not the old 10 s
        if (!fast) {
            // This run ends while release is still false, which it could not do if it waited for a
            // lookup.
            ASSERT_TRUE(engine.WaitForEnd());
            EXPECT_TRUE(engine.resolver->Asked().empty());
        }
        // In fast mode the held lookups now return without an address, and the name goes on to
        // whois, which calls it free.
        release = true;
        ASSERT_TRUE(engine.WaitForEnd());
        EXPECT_EQ(engine.dm->Results().FreeCount(), 1) << fast;
    }
}

TEST(RunConfig, ValidateGivesTheFirstProblemAsTheWindowsShowIt)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("words.txt"));
    WriteFileAtomically(existing, "a\n");
    struct Case {
        RunMode mode;
        CharKind kind;
        QString dictionary;
        std::vector<std::string> words;
        std::string single;
        std::string custom;
        // No value means that the search may start.
        std::optional<QString> message;
    };
    // Each mode is judged only by the input it uses: Random with Digits passes without custom
    // characters, while Random and Sequential with Custom both need them. A single name of blanks
    // counts as empty. The path with "x" added is set but leads to no file, which has a message of
    // its own. The blanks around the messages are part of the compared text.
    const Case cases[] = {
        {RunMode::Dictionary, CharKind::Letters, QString(), {}, "", "",
            QStringLiteral("       词库文件还没有设置！       ")},
        {RunMode::Dictionary, CharKind::Letters, existing + "x", {}, "", "",
            QStringLiteral("       词库文件不存在！       ")},
        {RunMode::Dictionary, CharKind::Letters, existing, {}, "", "", std::nullopt},
        {RunMode::WordList, CharKind::Letters, QString(), {}, "", "",
            QStringLiteral("       单词列表为空，请先输入要搜索的单词，再进行操作！       ")},
        {RunMode::WordList, CharKind::Letters, QString(), {"w"}, "", "", std::nullopt},
        {RunMode::SingleName, CharKind::Letters, QString(), {}, " \t", "",
            QStringLiteral("       请先输入要查询的域名详细名称，再进行操作！       ")},
        {RunMode::SingleName, CharKind::Letters, QString(), {}, "x", "", std::nullopt},
        {RunMode::Random, CharKind::Custom, QString(), {}, "", "",
            QStringLiteral("       请先输入要自定义的字符列表，再进行操作！       ")},
        {RunMode::Sequential, CharKind::Custom, QString(), {}, "", "",
            QStringLiteral("       请先输入要自定义的字符列表，再进行操作！       ")},
        {RunMode::Sequential, CharKind::Custom, QString(), {}, "", "ab", std::nullopt},
        {RunMode::Random, CharKind::Digits, QString(), {}, "", "", std::nullopt},
    };
    for (const Case &c : cases) {
        RunConfig config;
        config.mode = c.mode;
        config.charKind = c.kind;
        config.dictionaryPath = c.dictionary;
        config.wordList = c.words;
        config.singleName = c.single;
        config.customChars = c.custom;
        EXPECT_EQ(config.Validate(), c.message) << int(c.mode) << " " << int(c.kind);
    }
    RunConfig workers;
    // Zero workers is a value the configuration can hold; the default takes its place only when
    // EffectiveWorkers is asked.
    workers.workers = 0;
    EXPECT_EQ(workers.EffectiveWorkers(), RunDefaults::kWorkers);
}

TEST(SearchRun, AfterAStopNoFurtherLookupStarts)
{
    EngineHarness engine(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, true, "127.0.0.1:1"));
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false};
    engine.resolver->otherwise = [&](const std::string &host) -> std::optional<std::string> {
        while (!release && host == "held.cn") { // the run's first lookup cannot be cut
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    };
    engine.dm->SetExtensions({"cn"});
    RunConfig config = engine.Config(RunMode::SingleName);
    config.singleName = "held";
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitFor([&] { return holding.load(); }));
    engine.control->Stop(false);
    release = true;
    ASSERT_TRUE(engine.WaitForEnd());
    const std::vector<std::string> asked = engine.resolver->Asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "www.held.cn"), 0);
    // The lookup that was under way found nothing, and that alone must not file the name as free.
    EXPECT_EQ(engine.dm->Results().TakenCount() + engine.dm->Results().FreeCount(), 0);
}

// Each row makes one name fail in its own way. The name must not count as free or taken; it has to
// be filed once as Unknown, with the reason that belongs to the failure.
TEST(SearchRun, EveryFailureFilesTheNameAsUndecidedWithItsReason)
{
    struct Case {
        const char *what;
        std::function<std::string(const std::string &)> answer;
        int delay;
        bool stopServer;
        std::string reason;
    };
    // "cut" sends the first line of a record and nothing after it, which must be told apart from a
    // complete answer that says taken. "garbage" is neither a record nor the section's token.
    // "reset", "silent" and "refused" fail at the connection, so their answer functions do not
    // matter.
    const Case cases[] = {
        {"throttled", [](const std::string &) { return std::string("WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG"); }, 0,
            false, "查询过于频繁"},
        {"empty", [](const std::string &) { return std::string(); }, 0, false, "空的应答"},
        {"garbage", [](const std::string &) { return std::string("\x01\x02 ???"); }, 0, false, "无法识别的应答"},
        {"cut", [](const std::string &q) { return "Domain Name: " + q + "\r\n"; }, 0, false, "应答不完整"},
        {"reset", [](const std::string &q) { return RegisteredAnswer(q); }, FakeWhoisServer::ResetConnection, false,
            "连接被重置"},
        {"silent", [](const std::string &q) { return RegisteredAnswer(q); }, FakeWhoisServer::NeverAnswer, false,
            "连接超时"},
        {"refused", [](const std::string &q) { return RegisteredAnswer(q); }, 0, true, "连接被拒绝"},
    };
    for (const Case &c : cases) {
        FakeWhoisServer whois(c.answer);
        whois.SetDelayMs(c.delay);
        EngineHarness engine(WhoisSection("org", whois.Address(), "NOT FOUND"), Settings(2, false, "127.0.0.1:1"));
        // The engine already has the address by now, so the queries go to a port where the server
        // no longer listens.
        if (c.stopServer)
            whois.Stop();
        engine.dm->SetExtensions({"org"});
        RunConfig config = engine.Config(RunMode::SingleName);
        config.singleName = "name";
        // The silent server has to time out on each of the three tries; 200 ms, with the short
        // retry delay below, keeps that row quick.
        config.whoisIdleTimeoutMs = 200;
        config.retryBaseDelayMs = 10;
        engine.control->StartSearch(config);
        ASSERT_TRUE(engine.WaitForEnd()) << c.what;
        const TResultStore &results = engine.dm->Results();
        EXPECT_EQ(results.FreeCount() + results.TakenCount(), 0) << c.what;
        const std::vector<TDecidedName> unknown = StoredRows(results, Verdict::Unknown);
        ASSERT_EQ(unknown.size(), 1u) << c.what;
        EXPECT_EQ(unknown[0].domainName, "name.org");
        EXPECT_EQ(unknown[0].reason, c.reason) << c.what;
        // Every one of them may pass later, an unreadable answer too: asked three times in all.
        EXPECT_EQ(unknown[0].tries, 3) << c.what;
    }
}

TEST(SearchRun, AThrottledNameIsAskedAgainLaterAndFiledOnceWithItsTries)
{
    std::atomic<int> asked{0};
    FakeWhoisServer whois([&](const std::string &) {
        // Queries one and two are throttled and the third is answered, which gives the 3 expected
        // for both the tries and the server's count.
        return ++asked <= 2 ? std::string("WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS")
                            : std::string("NOT FOUND");
    });
    EngineHarness engine(WhoisSection("org", whois.Address(), "NOT FOUND"), Settings(3, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"org"});
    RunConfig config = engine.Config(RunMode::SingleName);
    config.singleName = "name";
    config.retryBaseDelayMs = 10;
    engine.control->StartSearch(config);
    ASSERT_TRUE(engine.WaitForEnd());
    const TResultStore &results = engine.dm->Results();
    const std::vector<TDecidedName> free = StoredRows(results, Verdict::Free);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].tries, 3);
    // The two throttled tries leave no record of their own: the name is filed only when it is
    // decided.
    EXPECT_EQ(results.TakenCount() + results.UnknownCount(), 0);
    EXPECT_EQ(whois.QueryCount(), 3u);
}

TEST(SearchRun, ANameBackingOffIsAskedOnceItsRegistryAnswersAgainUnlessTheServerNamedTheWait)
{
    struct Case {
        const char *what;
        std::string firstAnswer; // for a.cn, the first time
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
    };
    const Case cases[] = {
        // A back-off of 20 s is cut short once the registry answers calmly again.
        {"empty answer", "", std::chrono::milliseconds(0), std::chrono::milliseconds(10000)},
        // A wait the server named holds.
        {"named wait", "Queried interval is too short. Wait 3 seconds.\r\n", std::chrono::milliseconds(2900),
            std::chrono::milliseconds(60000)},
    };
    for (const Case &c : cases) {
        std::atomic<bool> answered{false};
        FakeWhoisServer whois([&](const std::string &query) {
            // Because of the &&, the flag is touched only by a.cn, so another name cannot use up
            // the odd first answer. exchange sets it in the same step, so the second question for
            // a.cn gets a normal answer.
            if (query == "a.cn" && !answered.exchange(true))
                return c.firstAnswer;
            return RegisteredAnswer(query);
        });
        // One query at a time with 100 ms between starts stretches the other 25 names over about
        // 2.5 s. They give the registry time to answer calmly while a.cn waits.
        EngineHarness engine(std::string("[cn]\r\ncount=1\r\nwhois_0=") + whois.Address()
                + "\r\ntoken_0=no matching record\r\ncanary=none\r\nmax_parallel=1\r\nmin_gap_ms=100\r\n",
            Settings(2, false, "127.0.0.1:1"));
        engine.dm->SetExtensions({"cn"});
        std::vector<std::string> words = {"a"};
        for (char letter = 'b'; letter <= 'z'; ++letter)
            words.emplace_back(1, letter);
        engine.dm->SetWordList(words);
        RunConfig config = engine.Config(RunMode::WordList);
        // Twice the 10 s that the first row allows, so a second question within that bound cannot
        // come from the back-off running out.
        config.retryBaseDelayMs = 20000;
        engine.control->StartSearch(config);
        ASSERT_TRUE(engine.WaitForEnd(60000)) << c.what;
        EXPECT_EQ(engine.dm->Results().TakenCount(), 26) << c.what;
        const std::vector<std::string> queries = whois.Queries();
        const std::vector<std::chrono::steady_clock::time_point> times = whois.QueryTimes();
        std::vector<std::chrono::steady_clock::time_point> askedA;
        // The two lists are read side by side: times[i] is the arrival of queries[i].
        for (size_t i = 0; i < queries.size(); ++i) {
            if (queries[i] == "a.cn")
                askedA.push_back(times[i]);
        }
        // Exactly two questions: the one with the odd answer and the one that decided the name.
        // The differences below need both.
        ASSERT_EQ(askedA.size(), 2u) << c.what;
        EXPECT_GE(askedA[1] - askedA[0], c.least) << c.what;
        EXPECT_LE(askedA[1] - askedA[0], c.most) << c.what;
    }
}

TEST(SearchRun, ARegistrysLimitsHoldAtItsServer)
{
    FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); });
    // Four workers could have four queries open. The section allows one at a time and a gap of 100
    // ms, so the slow pace has to come from the registry's limits and not from the number of
    // workers.
    EngineHarness limited(std::string("[cn]\r\ncount=1\r\nwhois_0=") + whois.Address()
            + "\r\ntoken_0=no matching record\r\ncanary=none\r\nmax_parallel=1\r\nmin_gap_ms=100\r\n",
        Settings(4, false, "127.0.0.1:1"));
    limited.dm->SetExtensions({"cn"});
    limited.dm->SetWordList({"a", "b", "c", "d", "e", "f"});
    limited.control->StartSearch(limited.Config(RunMode::WordList));
    ASSERT_TRUE(limited.WaitForEnd());
    const std::vector<std::chrono::steady_clock::time_point> times = whois.QueryTimes();
    ASSERT_EQ(times.size(), 6u);
    // Starts lie at least 100 ms apart. The first query also waits for its
    // server's address to be looked up, so the arrivals after it are
    // measured: five span at least four gaps, less one connect's worth of
    // slack.
    EXPECT_GE(times.back() - times[1], std::chrono::milliseconds(350));
    EXPECT_EQ(limited.dm->Results().TakenCount(), 6);
}

TEST(SearchRun, ARegistryWhoseQuotaIsUsedOrThatAsksForALongWaitIsPausedAndItsNamesFiledUndecided)
{
    struct Case {
        const char *what;
        std::string ext;
        std::string answer;
        std::string limitKeys;
        size_t queries;
        // The reason of names that were asked but not decided; empty where each name that was
        // asked got a verdict.
        std::string firstReason;
        std::string restReason;
    };
    // With a quota of 3, three names are answered and taken, and the other three are filed with
    // the quota as their reason. With the long wait, the first name is filed as throttled and the
    // other five are never sent. In both rows the paused names number 6 less the queries: 3 and 5.
    const Case cases[] = {
        {"quota", "uk", "", "daily_quota=3\r\n", 3, "", "今日查询配额已用完"},
        {"long wait", "eu", "% WHOIS x.eu\r\n-1: Still in grace period, wait 7777777 seconds\r\n", "", 1,
            "查询过于频繁", "服务器要求暂停查询"},
    };
    for (const Case &c : cases) {
        FakeWhoisServer whois(
            [&](const std::string &query) { return c.answer.empty() ? RegisteredAnswer(query) : c.answer; });
        // One query at a time keeps the counts exact; with more in flight, several names could be
        // sent before the first answer asked for the wait.
        EngineHarness engine("[" + c.ext + "]\r\ncount=1\r\nwhois_0=" + whois.Address()
                + "\r\ntoken_0=No entries found\r\ncanary=none\r\nmax_parallel=1\r\nmin_gap_ms=0\r\n" + c.limitKeys,
            Settings(3, false, "127.0.0.1:1"));
        engine.dm->SetExtensions({c.ext});
        engine.dm->SetWordList({"a", "b", "c", "d", "e", "f"});
        QSignalSpy progress(engine.control.get(), &TSearchControl::ProgressChanged);
        engine.control->StartSearch(engine.Config(RunMode::WordList));
        ASSERT_TRUE(engine.WaitForEnd()) << c.what;
        EXPECT_EQ(whois.QueryCount(), c.queries) << c.what;
        const std::vector<TDecidedName> unknown = StoredRows(engine.dm->Results(), Verdict::Unknown);
        // Every one of the six names has to be either taken or undecided; a pause must not lose
        // any.
        ASSERT_EQ(static_cast<int>(unknown.size()) + engine.dm->Results().TakenCount(), 6) << c.what;
        int paused = 0;
        for (const TDecidedName &row : unknown) {
            if (row.reason == c.restReason) {
                ++paused;
                // No tries: the name was filed without a query of its own.
                EXPECT_EQ(row.tries, 0) << c.what;
            } else {
                EXPECT_EQ(row.reason, c.firstReason) << c.what;
            }
        }
        EXPECT_EQ(paused, static_cast<int>(6 - c.queries)) << c.what;
        // The status line names the paused server and why.
        ASSERT_FALSE(progress.isEmpty()) << c.what;
        EXPECT_TRUE(
            progress.last().at(0).toString().contains(QString::fromStdString(whois.Address() + " " + c.restReason)))
            << progress.last().at(0).toString().toStdString();
    }
}

TEST(SearchRun, TheStatusLineSaysARegistryIsDownAndWhenItIsProbedNext)
{
    const RefusingRegistry dead;
    // Names back off long enough for the registry to be found down.
    EngineHarness engine(WhoisSection("se", dead.Address(), "not found"),
        "[Application]\r\nThreadCount=2\r\nRetryDelayMs=4000\r\n[Net]\r\nWebWhoisHost=127.0.0.1:1\r\n");
    engine.dm->SetExtensions({"se"});
    std::vector<std::string> words;
    for (int i = 0; i < 20; ++i)
        words.push_back("name" + std::to_string(i));
    engine.dm->SetWordList(words);
    QSignalSpy progress(engine.control.get(), &TSearchControl::ProgressChanged);
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    const QString down = QString::fromStdString(dead.Address()) + QStringLiteral(" 不可用，");
    // Both parts have to stand in the newest message: the address as unavailable, and the
    // announcement of the next probe. Messages change as the run goes on, so the condition is
    // tried again until one fits.
    const auto saidDown = [&] {
        return !progress.isEmpty() && progress.last().at(0).toString().contains(down)
            && progress.last().at(0).toString().contains(QStringLiteral("后再次探测"));
    };
    EXPECT_TRUE(engine.WaitFor(saidDown, 20000))
        << (progress.isEmpty() ? std::string() : progress.last().at(0).toString().toStdString());
    // Stopped because the point is shown; the names would otherwise go on backing off against a
    // registry that refuses them.
    engine.control->Stop(false);
    ASSERT_TRUE(engine.WaitForEnd());
}

TEST(SearchRun, WorkersAreCappedByWhatTheProcessMayOpenAndEveryNameLandsOnce)
{
    // The limit belongs to the whole process, so the old value is kept for the tests that follow.
    // The inner block destroys the server and the engine before it is put back.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // A soft limit may not exceed the hard one, so 256 gives way where the hard limit is lower.
    low.rlim_cur = std::min<rlim_t>(saved.rlim_max, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    {
        FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); }, 16);
        whois.SetDelayMs(20); // queries pile up to the cap
        EngineHarness engine(
            WhoisSection("cn", whois.Address(), "no matching record"), Settings(400, false, "127.0.0.1:1"));
        engine.dm->SetExtensions({"cn"});
        RunConfig config = engine.Config(RunMode::Sequential);
        config.charKind = CharKind::Digits;
        config.nameLength = 3;
        // The configuration keeps the 400 that was asked for; only the effective number is lowered
        // to what the open-file limit bears.
        EXPECT_EQ(config.workers, 400);
        EXPECT_LT(config.EffectiveWorkers(), 64);
        engine.control->StartSearch(config);
        EXPECT_EQ(engine.control->QueriesInFlight(), config.EffectiveWorkers());
        ASSERT_TRUE(engine.WaitFor([&] { return engine.ended->count() > 0; }, 60000));
        // All names from 000 to 999 are taken and none is undecided, so no query was lost for want
        // of a descriptor.
        EXPECT_EQ(engine.dm->Results().TakenCount(), 1000);
        EXPECT_EQ(engine.dm->Results().UnknownCount(), 0);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(SearchRun, AnIncompleteSectionIsNamedAtTheStartAndItsGapsAreNeverAsked)
{
    FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); });
    // Entry 0 is complete, entry 1 has neither server nor token, and entry 2 has a server but no
    // token.
    EngineHarness engine("[cn]\r\ncount=3\r\nwhois_0=" + whois.Address()
            + "\r\ntoken_0=no matching record\r\ncanary=none\r\n" + "whois_2=" + whois.Address() + "\r\n",
        Settings(2, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    engine.dm->SetWordList({"a", "b", "c", "d", "e", "f", "g", "h"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    // Entry 1 lacks both values and is named once, by its missing server. The problems can be read
    // as soon as the start returns.
    EXPECT_EQ(engine.control->TableProblems(),
        (std::vector<QString>{QStringLiteral("[cn] whois_1 没有设置服务器"), QStringLiteral("[cn] token_2 没有设置")}));
    ASSERT_TRUE(engine.WaitForEnd());
    EXPECT_EQ(engine.dm->Results().TakenCount(), 8); // every name asked at the one complete server
    EXPECT_EQ(engine.dm->Results().UnknownCount(), 0);
}

TEST(SearchResume, NoNameWhoseRecordIsKeptIsAskedAgainWhereverTheStateHoldsIt)
{
    FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); });
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(2, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    engine.dm->SetWordList({"a", "b", "c", "d"});
    const RunConfig config = engine.Config(RunMode::WordList);
    // Built by hand so that one finished name lies in each place a resume takes names from: a.cn
    // among the waiting jobs, c.cn in the part of the list not read yet.
    TRunState saved;
    saved.config = config;
    // a and b were read from the list and wait undecided; c and d come from it yet.
    saved.work.sourcePosition = 2;
    saved.work.undecided = {TJob{"a", "cn", 0, {}, {}, 0}, TJob{"b", "cn", 1, {}, {}, 0}};
    // The records of a.cn and c.cn were written after that state.
    engine.control->ResumeSearch(config, saved, {"a.cn", "c.cn"});
    ASSERT_TRUE(engine.WaitForEnd());
    std::vector<std::string> queries = whois.Queries();
    std::sort(queries.begin(), queries.end());
    // The names passed as the third argument are left out in both places, so one name remains from
    // each: b.cn from the waiting jobs and d.cn from the list.
    EXPECT_EQ(queries, (std::vector<std::string>{"b.cn", "d.cn"}));
}

TEST(SearchResume, ADictionaryRunGoesOnOnlyWithTheFileItBeganWith)
{
    FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); });
    // Without answers the run cannot finish, so the state is taken from a search that is still
    // going.
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    EngineHarness engine(WhoisSection("cn", whois.Address(), "no matching record"), Settings(1, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"cn"});
    const QString path = engine.dir.filePath(QStringLiteral("words.txt"));
    WriteFileAtomically(path, "alpha\nbeta\n");
    RunConfig config = engine.Config(RunMode::Dictionary);
    config.dictionaryPath = path;
    engine.control->StartSearch(config);
    // The state carries the size and the SHA-256 of the dictionary as it was at the start, by
    // which a later resume knows the file again.
    const TRunState saved = engine.control->CurrentState();
    ASSERT_TRUE(saved.dictionary);
    EXPECT_EQ(saved.dictionary->size, 11);
    EXPECT_EQ(saved.dictionary->sha256,
        QCryptographicHash::hash("alpha\nbeta\n", QCryptographicHash::Sha256).toHex().toStdString());
    engine.control->Stop(false);
    ASSERT_TRUE(engine.WaitForEnd());

    // Another file of the same size at that path: refused before anything starts.
    WriteFileAtomically(path, "gamma\ndelt\n");
    // Counted after the first run has ended, so a query that a refused resume sent would show in
    // the comparison below.
    const size_t asked = whois.QueryCount();
    // Both files are 11 bytes long, 6 and 5 with the line ends, so the size cannot tell them apart
    // and the hash has to.
    EXPECT_THROW(engine.control->ResumeSearch(config, saved), std::runtime_error);
    EXPECT_FALSE(engine.control->IsRunning());
    // A dictionary state without the file's mark is refused as well, even with the right file back
    // in place, because nothing shows that it is the same one.
    TRunState unmarked = saved;
    unmarked.dictionary.reset();
    WriteFileAtomically(path, "alpha\nbeta\n");
    EXPECT_THROW(engine.control->ResumeSearch(config, unmarked), std::runtime_error);
    EXPECT_EQ(whois.QueryCount(), asked);

    // File and mark agree again, and the two refusals have left nothing behind that keeps the
    // search from going on.
    engine.control->ResumeSearch(config, saved);
    EXPECT_TRUE(engine.control->IsRunning());
    engine.control->Stop(false);
    // The spy still holds the end of the first run, so the end of this one is the second.
    ASSERT_TRUE(engine.WaitFor([&] { return engine.ended->count() == 2; }));
}

/*
 * Runs whole searches against fake RDAP, web and whois servers on the local machine and checks
 * which route decided each name, how often each server was asked and what reason was recorded.
 * Each run builds a whois.ini section around the fakes' addresses, starts the search through the
 * harness, collects the batches the result store emits and compares them once the run has ended.
 * The fakes must listen before the section text is built, because their addresses go into it. The
 * later tests cover the pace shared by extensions on one RDAP base, and RDAP over TLS with and
 * without the authority's file.
 */
#include "EngineHarness.h"
#include "FakeHttpsServer.h"
#include "FakeServers.h"
#include "checkers/RdapQuery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>

// Each row is one complete run for the single name "name" under one extension. The two counters
// matter as much as the verdict: they tell an answer that came straight from whois from one that
// came only after RDAP was tried, such as 3 RDAP requests and 1 whois query when RDAP keeps
// answering 503.
TEST(CheckRoute, TheMethodOfEachExtensionAndItsFallback)
{
    struct Case {
        const char *what;
        std::string ext;
        std::string keys; // more keys of the extension's section; "RDAP" stands for the fake's base address
        bool whoisServer; // the section names the fake whois server
        CheckMethod runMethod;
        int rdapStatus; // what the RDAP fake answers every time
        std::string whoisAnswer;
        Verdict verdict;
        std::string method; // the method that decided, as records show it
        size_t rdapAsked;
        size_t whoisAsked;
        std::string reason;
    };
    // Left open on purpose: the handler adds the extension and the closing quote and brace, so for
    // org the object names name.org, the very name that was asked.
    const std::string domain = R"({"objectClassName":"domain","ldhName":"name.)";
    const Case cases[] = {
        {"RDAP only (no port 43)", "info", "rdap=RDAP", false, CheckMethod::Auto, 404, "", Verdict::Free, "rdap", 1, 0,
            ""},
        {"RDAP first", "org", "rdap=RDAP", true, CheckMethod::Auto, 200, "NOT FOUND", Verdict::Taken, "rdap", 1, 0, ""},
        {"RDAP final unknown: whois at once", "org", "rdap=RDAP", true, CheckMethod::Auto, 400, "NOT FOUND",
            Verdict::Free, "whois", 1, 1, ""},
        {"RDAP passing: whois on the last try", "org", "rdap=RDAP", true, CheckMethod::Auto, 503, "registered",
            Verdict::Taken, "whois", 3, 1, ""},
        {"both undecided", "org", "rdap=RDAP", true, CheckMethod::Auto, 503, "", Verdict::Unknown, "whois", 3, 1,
            "空的应答"},
        {"method=whois", "org", "rdap=RDAP\r\nmethod=whois", true, CheckMethod::Auto, 404, "registered", Verdict::Taken,
            "whois", 0, 1, ""},
        {"method=rdap: no fallback", "org", "rdap=RDAP\r\nmethod=rdap", true, CheckMethod::Auto, 503, "NOT FOUND",
            Verdict::Unknown, "rdap", 3, 0, "服务器暂时不可用"},
        {"rdap=none", "org", "rdap=none", true, CheckMethod::Auto, 404, "registered", Verdict::Taken, "whois", 0, 1,
            ""},
        {"the run's method wins", "org", "rdap=RDAP\r\nmethod=rdap", true, CheckMethod::Whois, 404, "NOT FOUND",
            Verdict::Free, "whois", 0, 1, ""},
        {"RDAP asked for, none there", "org", "", true, CheckMethod::Rdap, 404, "NOT FOUND", Verdict::Unknown, "", 0, 0,
            "没有可用的RDAP服务"},
        {"com: RDAP takes the web report's place", "com", "rdap=RDAP", true, CheckMethod::Auto, 404, "No match for",
            Verdict::Free, "rdap", 1, 0, ""},
    };
    for (const Case &c : cases) {
        // One server plays both the web report under /cgi/ and the RDAP service, told apart by the
        // request path. The web report would also call the name free, so for com the verdict alone
        // could not show which of the two was used; the method and the request count do.
        FakeHttpServer http([&](const FakeHttpServer::Request &request) {
            FakeHttpServer::Response response;
            if (request.target.starts_with("/cgi/")) { // the web report
                response.body = "No match for \"NAME." + c.ext + "\".";
                return response;
            }
            response.status = c.rdapStatus;
            // Only a 200 carries a domain object. The other statuses go out with an empty body, so
            // the status alone has to decide the route.
            if (c.rdapStatus == 200)
                response.body = domain + c.ext + "\"}";
            return response;
        });
        FakeWhoisServer whois([&](const std::string &query) {
            // The word "registered" in the table is a marker for a full answer built from the
            // query. Other texts are sent as they stand, and the empty one leads to the reason for
            // an empty reply.
            return c.whoisAnswer == "registered" ? RegisteredAnswer(query) : c.whoisAnswer;
        });
        std::string keys = c.keys;
        // The search is case-sensitive and replaces one match, so the lower-case key and method
        // names stay as they are. In "rdap=RDAP\r\nmethod=rdap" the match is at 5 and only the
        // value becomes a URL; "rdap=none" and an empty string have no match and pass through.
        if (const size_t at = keys.find("RDAP"); at != std::string::npos)
            keys.replace(at, 4, "http://" + http.Address() + "/rdap/");
        // The token is the text that marks a free name, so it has to agree with the whois answers
        // in the table: "No match for" for com, "NOT FOUND" for the rest. Without a whois server
        // count=0 leaves RDAP as the only route in the section.
        const std::string section = "[" + c.ext + "]\r\n"
            + (c.whoisServer ? "count=1\r\nwhois_0=" + whois.Address()
                        + "\r\ntoken_0=" + (c.ext == "com" ? "No match for" : "NOT FOUND") + "\r\n"
                             : "count=0\r\n")
            + "canary=none\r\n" + keys + "\r\n";
        EngineHarness engine(section, Settings(1, false, http.Address()));
        engine.dm->SetExtensions({c.ext});
        RunConfig config = engine.Config(RunMode::SingleName);
        config.singleName = "name";
        // Set after Config, which applies the stored settings to the run; set earlier, the choice
        // would not be in the object Config returns.
        config.method = c.runMethod;
        std::vector<TDecidedName> records;
        // Connected before the search starts, so that no batch can be emitted unseen. Batches are
        // appended because a run may deliver its records in more than one.
        QObject::connect(&engine.dm->Results(), &TResultStore::Batch,
            [&](const std::vector<TDecidedName> &batch) { records.insert(records.end(), batch.begin(), batch.end()); });
        engine.control->StartSearch(config);
        ASSERT_TRUE(engine.WaitForEnd()) << c.what;
        // Fatal, since the lines below index records[0]. A failure here leaves the whole test, so
        // the rows after it do not run.
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].verdict, c.verdict) << c.what;
        EXPECT_EQ(DecidedByText(records[0].method), c.method) << c.what;
        EXPECT_EQ(records[0].reason, c.reason) << c.what;
        size_t rdapAsked = 0;
        // Counts domain lookups for this name only. The total is then held to the same number, so
        // a request for any other path, the web report included, makes the second check fail.
        for (const FakeHttpServer::Request &request : http.Requests())
            rdapAsked += request.target.starts_with("/rdap/domain/name.") ? 1 : 0;
        EXPECT_EQ(rdapAsked, c.rdapAsked) << c.what;
        EXPECT_EQ(http.Requests().size(), c.rdapAsked) << c.what << ": nothing else, no web report";
        EXPECT_EQ(whois.QueryCount(), c.whoisAsked) << c.what;
    }
}

// Both sections name the same RDAP base, but only [info] sets a limit and a gap. Four workers take
// six names, three words under two extensions, so the gap has to come from the shared budget and
// not from a lack of workers.
TEST(CheckRoute, ExtensionsSharingAnRdapServiceShareItsBudget)
{
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    FakeHttpServer rdap([&](const FakeHttpServer::Request &) {
        std::lock_guard guard(lock);
        // The time is taken under the lock, so the entries stand in time order and front and back
        // are the first and the last arrival even when handlers run side by side.
        arrivals.push_back(std::chrono::steady_clock::now());
        FakeHttpServer::Response response;
        response.status = 404;
        return response;
    });
    const std::string base = "http://" + rdap.Address() + "/rdap/";
    EngineHarness engine("[info]\r\ncount=0\r\ncanary=none\r\nrdap=" + base
            + "\r\nmax_parallel=1\r\nmin_gap_ms=100\r\n\r\n" + "[mobi]\r\ncount=0\r\ncanary=none\r\nrdap=" + base
            + "\r\n",
        Settings(4, false, "127.0.0.1:1"));
    engine.dm->SetExtensions({"info", "mobi"});
    engine.dm->SetWordList({"a", "b", "c"});
    engine.control->StartSearch(engine.Config(RunMode::WordList));
    ASSERT_TRUE(engine.WaitForEnd());
    EXPECT_EQ(engine.dm->Results().FreeCount(), 6);
    ASSERT_EQ(arrivals.size(), 6u);
    // One budget for both: six starts 100 ms apart span five gaps, less the
    // slack of connects on a loaded machine. Two budgets would take half that.
    EXPECT_GE(arrivals.back() - arrivals.front(), std::chrono::milliseconds(350));
}

TEST(CheckRoute, RdapOverTlsKeepsItsConnectionsAndTrustsOnlyTheSystemAndTheCaFile)
{
    QTemporaryDir folder;
    const std::string caFile = folder.filePath(QStringLiteral("authority.pem")).toStdString();
    FakeHttpsServer rdap(
        [](const FakeHttpServer::Request &request) {
            FakeHttpServer::Response response;
            // Takes what follows the last slash, so /rdap/domain/71.org gives 71.org. Names that
            // begin with 7 are answered as free, the others with a domain object carrying their
            // own name.
            const std::string name = request.target.substr(request.target.rfind('/') + 1);
            if (name.starts_with("7")) {
                response.status = 404;
            } else {
                response.body = R"({"objectClassName":"domain","ldhName":")" + name + "\"}";
            }
            return response;
        },
        caFile);
    const std::string section = "[org]\r\ncount=0\r\ncanary=none\r\nrdap=" + rdap.BaseUrl() + "/rdap/\r\n";
    // A sequential run of 10^length names, or (length 0) two names: too
    // few failures for the registry to count as down.
    const auto run = [&](const std::string &caFileSetting, int length) {
        // Settings ends inside its [Net] section, so the line appended here becomes a key of
        // [Net]. Text added after it by another section would move the key.
        EngineHarness engine(section, Settings(4, false, "127.0.0.1:1") + "CaFile=" + caFileSetting + "\r\n");
        engine.dm->SetExtensions({"org"});
        engine.dm->SetWordList({"71", "12"});
        RunConfig config = engine.Config(length > 0 ? RunMode::Sequential : RunMode::WordList);
        config.charKind = CharKind::Digits;
        config.nameLength = length;
        // One try per name lets the request count be compared exactly with the number of names,
        // with no retries mixed in.
        config.maxTries = 1;
        std::vector<TDecidedName> records;
        QObject::connect(&engine.dm->Results(), &TResultStore::Batch,
            [&](const std::vector<TDecidedName> &batch) { records.insert(records.end(), batch.begin(), batch.end()); });
        engine.control->StartSearch(config);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this lambda returns the records.
        EXPECT_TRUE(engine.WaitForEnd(60000));
        return records;
    };

    // Two digits give 10 × 10 = 100 names. The ten from 70 to 79 must come out free and the other
    // ninety taken.
    const std::vector<TDecidedName> trusted = run(caFile, 2);
    ASSERT_EQ(trusted.size(), 100u);
    for (const TDecidedName &record : trusted)
        EXPECT_EQ(record.verdict, record.domainName.starts_with("7") ? Verdict::Free : Verdict::Taken)
            << record.domainName;
    // A hundred names over four workers: a handshake per worker at most,
    // not one per name.
    EXPECT_EQ(rdap.RequestCount(), 100u);
    EXPECT_LE(rdap.Handshakes(), 4u);

    // Without the authority's file the certificate is refused: nothing is
    // decided, and verification is never turned off to get an answer.
    const size_t before = rdap.RequestCount();
    // An empty CaFile leaves only the system's authorities. The word list then gives 71 and 12,
    // one name the server would call free and one it would call taken, so neither answer may leak
    // into a verdict.
    const std::vector<TDecidedName> untrusted = run("", 0);
    ASSERT_EQ(untrusted.size(), 2u);
    for (const TDecidedName &record : untrusted) {
        EXPECT_EQ(record.verdict, Verdict::Unknown) << record.domainName;
        EXPECT_EQ(record.reasonCode, ReasonCode::TlsFailed) << record.domainName;
        EXPECT_EQ(record.reason, "安全连接失败") << record.domainName;
    }
    // The handshake fails before a request is sent, so the server's count must not move.
    EXPECT_EQ(rdap.RequestCount(), before);
}

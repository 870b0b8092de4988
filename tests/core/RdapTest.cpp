/*
 * Checks how answers about a domain become an outcome with a verdict, a reason and an expiry date.
 * ClassifyRdapAnswer is first given made-up statuses and bodies, then the answers stored in the
 * fixture folders. QueryRdap then runs against a local fake server, which brings in what the
 * classifier alone cannot show: the address that is built, compression, the Retry-After header,
 * the size limit and a refused connection. The remaining tests cover the date parser shared by
 * RDAP and port 43, the reading of WHOIS records, and the protocols a redirect may use.
 */
#include "FakeServers.h"
#include "OutcomeKind.h"
#include "checkers/RdapAnswer.h"
#include "checkers/RdapQuery.h"
#include "checkers/RecordFacts.h"
#include "checkers/WhoisAnswer.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Expiry dates are day numbers counted from 30 December 1899, so 1 January 1900 is 2. The time of
// day is not part of the number, and results can be compared exactly as whole values. A result of
// 0 means that no date was found.
double Days(int year, int month, int day)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// "registered-google.com--2024-registrar-markmonitor.json" -> "google.com"
std::string DomainOf(QString file)
{
    file.chop(5); // ".json"
    // The variant must go before the split at '-', because it holds hyphens of its own. The first
    // "--" ends the domain part, so a fixture's domain must not contain a double hyphen.
    if (const qsizetype variant = file.indexOf(QStringLiteral("--")); variant >= 0)
        file.truncate(variant);
    // Takes everything after the first '-', not just the next piece, so a domain with a single
    // hyphen in it stays whole.
    return file.section(QLatin1Char('-'), 1).toStdString();
}

} // namespace

TEST(Rdap, TheOutcomeTable)
{
    using std::chrono::seconds;
    // retryAfter is both an input and an expected result: the classifier must hand the server's
    // wait on unchanged, or leave it empty if there was none.
    struct Case {
        long status;
        std::string body;
        std::optional<seconds> retryAfter;
        std::string kind;
        ReasonCode reason;
    };
    const std::string domain = R"({"objectClassName":"domain","ldhName":"EXAMPLE.INFO"})";
    // A 404 means "free" only when the body is empty or an RDAP error object; a web page or a line
    // of plain text may just mean that the path is wrong. A 200 means "taken" only when the body
    // is a whole domain object that names the domain asked for.
    const Case cases[] = {
        {404, "", std::nullopt, "free", ReasonCode::None}, // Verisign: empty body
        {404, R"({"errorCode":404,"title":"Not Found","description":["Domain not found"]})", std::nullopt, "free",
            ReasonCode::None},
        // A web server's own page for a path it does not know.
        {404, "\r\n  <!DOCTYPE html><html><title>404 Not Found</title></html>", std::nullopt, "unreadable",
            ReasonCode::Unreadable},
        {404, "404 page not found", std::nullopt, "unreadable", ReasonCode::Unreadable},
        {200, domain, std::nullopt, "taken", ReasonCode::None},
        {200, "{\n  \"ldhName\" : \"example.info.\",\n  \"objectClassName\" : \"domain\"\n}", std::nullopt, "taken",
            ReasonCode::None}, // key order, blanks and a final dot do not matter
        {200, R"({"objectClassName":"domain","ldhName":"other.info"})", std::nullopt, "unreadable",
            ReasonCode::OtherName},
        {200, R"({"objectClassName":"domain","ldhName":"myexample.info"})", std::nullopt, "unreadable",
            ReasonCode::OtherName},
        {200, R"({"objectClassName":"domain"})", std::nullopt, "unreadable", ReasonCode::Unreadable}, // names no name
        {200, R"({"objectClassName":"entity"})", std::nullopt, "unreadable", ReasonCode::Unreadable},
        {200, "<html>busy</html>", std::nullopt, "unreadable", ReasonCode::Unreadable},
        {200, R"({"objectClassName":"domain")", std::nullopt, "unreadable", ReasonCode::Unreadable}, // cut
        {429, "", seconds(7), "throttled", ReasonCode::Throttled},
        {403, "<HTML><HEAD><TITLE>Number of allowed queries exceeded.</TITLE>", std::nullopt, "throttled",
            ReasonCode::Rejected},
        {503, "", seconds(30), "passing", ReasonCode::ServerError},
        {500, "", std::nullopt, "unreachable", ReasonCode::ServerError},
        {502, "", std::nullopt, "unreachable", ReasonCode::ServerError},
        {504, "<html>Gateway Time-out</html>", std::nullopt, "unreachable", ReasonCode::ServerError},
        {400, "", std::nullopt, "final", ReasonCode::InvalidName},
        {301, "", std::nullopt, "final", ReasonCode::HttpStatus},
    };
    for (const Case &c : cases) {
        // The name asked for is in small letters while one body says "EXAMPLE.INFO", so case must
        // not matter. The whole name has to match: "myexample.info" ends in the same text and is
        // still another name.
        const Outcome outcome = ClassifyRdapAnswer(c.status, c.body, c.retryAfter, "example.info");
        const std::string what = std::to_string(c.status) + " " + c.body;
        EXPECT_EQ(KindOf(outcome), c.kind) << what;
        EXPECT_EQ(outcome.reasonCode, c.reason) << what;
        EXPECT_EQ(outcome.retryAfter, c.retryAfter) << what;
    }
    // A status with no words of its own is named by its number.
    EXPECT_EQ(ClassifyRdapAnswer(502, "", std::nullopt, "example.info").Reason(), "服务器暂时不可用（HTTP 502）");
    EXPECT_EQ(ClassifyRdapAnswer(301, "", std::nullopt, "example.info").Reason(), "HTTP 301");
}

TEST(Rdap, EveryRealDomainAnswerIsTakenWithTheExpiryItGives)
{
    // Exact expiry dates for a few files, keyed by the file name without "registered-" but with
    // its variant, since one domain may have several recorded answers. The 0 for norway.no.json
    // says that its answer gives no expiry.
    const std::map<std::string, double> known = {
        {"google.com.json", Days(2028, 9, 14)}, {"nic.cz.json", Days(2027, 3, 15)},
        {"amazon.cyou--registrar-comlaude.json", Days(2021, 5, 14)},
        {"bitcoin.org--registrar-namecheap.json", Days(2029, 8, 18)}, {"norway.no.json", 0}, // no expiration event
    };
    const QDir root(QStringLiteral(FIXTURES_DIR "/rdap"));
    int checked = 0;
    // The fixtures are grouped in one folder per ending, and a new file named registered-*.json is
    // picked up without a change here.
    for (const QString &ext : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(root.filePath(ext));
        for (const QString &file : folder.entryList({QStringLiteral("registered-*.json")})) {
            const std::string body = ReadFixtureFile("rdap/" + ext.toStdString() + "/" + file.toStdString());
            const Outcome outcome = ClassifyRdapAnswer(200, body, std::nullopt, DomainOf(file));
            EXPECT_EQ(outcome.verdict, Verdict::Taken) << file.toStdString();
            EXPECT_EQ(outcome.reasonCode, ReasonCode::None) << file.toStdString();
            // The prefix "registered-" has 11 characters. For a file that is not in the table the
            // test asks only for some date, so a new fixture without an expiry needs its own entry
            // with 0.
            const auto expected = known.find(file.mid(11).toStdString());
            if (expected != known.end())
                EXPECT_EQ(outcome.expiryDate, expected->second) << file.toStdString();
            else
                EXPECT_NE(outcome.expiryDate, 0) << file.toStdString();
            ++checked;
        }
    }
    // With a wrong path or an empty folder the loops would run zero times and the test would pass
    // without checking anything.
    EXPECT_GE(checked, 20);
}

TEST(Rdap, AnEndingRegistrationIsNamed)
{
    // Redemption wins over pending delete even when it is listed second. The WHOIS spelling
    // without a blank, "pendingDelete", is understood as well, and a status that does not end the
    // registration gives no reason.
    const std::pair<std::string, ReasonCode> cases[] = {
        {R"(["redemption period"])", ReasonCode::Redemption},
        {R"(["pending delete","redemption period"])", ReasonCode::Redemption},
        {R"(["pendingDelete"])", ReasonCode::PendingDelete},
        {R"(["client transfer prohibited"])", ReasonCode::None},
    };
    for (const auto &[status, ending] : cases) {
        // The status text is pasted in as raw JSON, so each row must hold a complete array.
        const Outcome outcome = ClassifyRdapAnswer(
            200, R"({"objectClassName":"domain","ldhName":"x.org","status":)" + status + "}", std::nullopt, "x.org");
        EXPECT_EQ(outcome.verdict, Verdict::Taken) << status;
        EXPECT_EQ(outcome.reasonCode, ending) << status;
    }
}

TEST(Rdap, QueriesOverHttp)
{
    // Paths without a branch of their own get a 404, which is how free.info comes out as free. A
    // wrongly built address would end there too, and the checks on the other names would then
    // fail.
    FakeHttpServer server([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        if (request.target == "/rdap/domain/taken.info") {
            response.body = R"({"objectClassName":"domain","ldhName":"TAKEN.INFO","events":[)"
                            R"({"eventAction":"expiration","eventDate":"2027-01-31T00:00:00Z"}]})";
            response.headers = {"Content-Type: application/rdap+json"};
            // The body goes out compressed, so the verdict and the date below also show that the
            // client unpacks it before it is read.
            response.gzip = true;
        } else if (request.target == "/rdap/domain/busy.info") {
            response.status = 429;
            response.headers = {"Retry-After: 12"};
        } else if (request.target == "/rdap/domain/flood.info") {
            response.status = 429;
            // This is the largest signed 64-bit number, and the one for beyond.info does not fit
            // in 64 bits at all. Both must end at kLongestServerWait instead of overflowing or
            // being dropped.
            response.headers = {"Retry-After: 9223372036854775807"};
        } else if (request.target == "/rdap/domain/beyond.info") {
            response.status = 429;
            response.headers = {"Retry-After: 99999999999999999999999"};
        } else if (request.target == "/rdap/domain/huge.info") {
            // Two megabytes of blanks exceed what the client accepts for an answer, so the result
            // is TooLong and not a complaint about unreadable JSON.
            response.body = std::string(2 * 1024 * 1024, ' ');
        } else {
            response.status = 404;
        }
        return response;
    });
    // The paths the server knows start with "/rdap/domain/", so QueryRdap has to put in the slash
    // missing here.
    const std::string base = "http://" + server.Address() + "/rdap"; // no final slash
    TWebClient client;
    SetUpRdapClient(client, {}, 2000, 5000);

    EXPECT_EQ(QueryRdap(client, base, "free.info").verdict, Verdict::Free);
    const Outcome taken = QueryRdap(client, base, "taken.info");
    EXPECT_EQ(taken.verdict, Verdict::Taken);
    EXPECT_EQ(taken.expiryDate, Days(2027, 1, 31));
    const Outcome busy = QueryRdap(client, base, "busy.info");
    EXPECT_EQ(busy.undecided, Outcome::Undecided::Throttled);
    EXPECT_EQ(busy.retryAfter, std::chrono::seconds(12));
    // A wait no clock can hold is a day, the longest honoured.
    for (const char *name : {"flood.info", "beyond.info"})
        EXPECT_EQ(QueryRdap(client, base, name).retryAfter, kLongestServerWait) << name;
    const Outcome huge = QueryRdap(client, base, "huge.info");
    EXPECT_EQ(KindOf(huge), "final");
    EXPECT_EQ(huge.reasonCode, ReasonCode::TooLong);

    const std::vector<FakeHttpServer::Request> requests = server.Requests();
    // Calling front() on an empty vector is undefined, so the test must stop here if no request
    // arrived.
    ASSERT_FALSE(requests.empty());
    // The fake server stores header names in small letters. A missing header makes at() throw,
    // which fails the test as well.
    EXPECT_NE(requests.front().headers.at("accept").find("application/rdap+json"), std::string::npos);

    server.Stop();
    // With the server stopped, the same name that was free above must not be: a refused connection
    // gives no verdict on the name.
    const Outcome refused = QueryRdap(client, base, "free.info");
    EXPECT_EQ(KindOf(refused), "unreachable");
    EXPECT_EQ(refused.reasonCode, ReasonCode::Refused);
}

TEST(RecordFacts, DatesAsRegistriesWriteThem)
{
    // The year may come first or last, and a month may be a number or an English name. With the
    // year last, the day is taken before the month: "03-04-2020 " is 3 April. The text may hold
    // more than a date: in "12026-08-13" the match starts at the second digit and gives 2026.
    const std::pair<const char *, double> cases[] = {
        {"2020-08-04T11:35:07Z", Days(2020, 8, 4)},
        {" 2015.03.05", Days(2015, 3, 5)},
        {"2015/04/28", Days(2015, 4, 28)},
        {"2017-03-17 12:48:36", Days(2017, 3, 17)},
        {"31-Jul-2014", Days(2014, 7, 31)},
        {"21-March-2015", Days(2015, 3, 21)},
        {"13-Jun-2014 17:17:40 UTC", Days(2014, 6, 13)},
        {"30/12/2017", Days(2017, 12, 30)}, // day first
        {"03-04-2020 ", Days(2020, 4, 3)},
        {"Fri Apr 18 23:59:59 GMT 2014", Days(2014, 4, 18)},
        {"2028-09-13T07:00:00.000+0000", Days(2028, 9, 13)},
        {"2026-08-13", Days(2026, 8, 13)},
        {"2026-8-3", Days(2026, 8, 3)},
        {"2026. 08. 13.", Days(2026, 8, 13)}, // Korean registries
        {"13.08.2026", Days(2026, 8, 13)},
        {"13 Aug 2026", Days(2026, 8, 13)},
        {"Tue Aug 13 04:00:00 GMT 2026", Days(2026, 8, 13)},
        {"Aug  3 04:00:00 2026", Days(2026, 8, 3)},
        {"expires 2026-08-13 (renewal pending)", Days(2026, 8, 13)}, // a date inside other words
        {"12026-08-13", Days(2026, 8, 13)},
        {"1-Septembers-2014", 0}, // no month name that long
        {"31-Foo-2014", 0},
        {"2026-13-01", 0},
        {"never", 0},
        {"2021-02-30", 0}, // no such day
        {"", 0},
    };
    // The calendar has the last word: 30 February has a month and a day in the usual ranges, yet
    // gives 0 and is not moved on to March.
    for (const auto &[text, days] : cases)
        EXPECT_EQ(ParseRecordDate(text), days) << text;
}

// A registry once sent a month's name and 30,000 blanks, which a
// backtracking pattern read by recursion until the stack ran out. Such a
// field gives no date, by port 43 and by RDAP alike; only its start is read.
TEST(RecordFacts, AHugeDateFieldGivesNoDate)
{
    const std::string padded = "Jan" + std::string(30000, ' ');
    EXPECT_EQ(ParseRecordDate(padded), 0);
    // The valid date starts after 30003 characters, beyond the part that is read, so it is not
    // found.
    EXPECT_EQ(ParseRecordDate(padded + "2026-08-13"), 0);
    // Blanks at the front do not count towards the part that is read, so the same date is found
    // here behind 30000 of them.
    EXPECT_EQ(ParseRecordDate(std::string(30000, ' ') + "2026-08-13"), Days(2026, 8, 13));
    EXPECT_EQ(ParseRecordDate(std::string(30000, '1')), 0);

    const Outcome whois = ClassifyWhoisAnswer(
        "Domain Name: EXAMPLE.ORG\r\nRegistry Expiry Date: " + padded + "\r\n", "example.org", "NOT FOUND", {});
    // A date that cannot be read costs only the expiry; the verdict comes from the rest of the
    // record and stays "taken".
    EXPECT_EQ(KindOf(whois), "taken");
    EXPECT_EQ(whois.expiryDate, 0);
    const Outcome rdap = ClassifyRdapAnswer(200,
        R"({"objectClassName":"domain","ldhName":"example.org","events":[{"eventAction":"expiration","eventDate":")"
            + padded + R"("}]})",
        std::nullopt, "example.org");
    EXPECT_EQ(KindOf(rdap), "taken");
    EXPECT_EQ(rdap.expiryDate, 0);
}

TEST(RecordFacts, PortFortyThreeRecordsGiveTheirExpiryAndEndingState)
{
    // The files come from registries with different layouts and date styles, and one reader has to
    // handle them without being told which registry wrote the record.
    const std::pair<std::string, double> captures[] = {
        {"com/registered-google.com.txt", Days(2020, 9, 14)},
        {"ru/registered-google.ru.txt", Days(2015, 3, 5)},
        {"ru/registered-yandex.ru.txt", Days(2021, 9, 30)},
        {"uk/registered-google.co.uk.txt", Days(2015, 2, 14)},
        {"ie/registered-google.ie.txt", Days(2015, 3, 21)},
    };
    for (const auto &[file, expiry] : captures) {
        const TRecordFacts facts = WhoisRecordFacts(ReadFixtureFile("whois/" + file));
        EXPECT_EQ(facts.expiryDate, expiry) << file;
        EXPECT_EQ(facts.ending, ReasonCode::None) << file;
    }
    // The registry's line wins over the registrar's.
    const TRecordFacts both = WhoisRecordFacts("Registrar Registration Expiration Date: 2030-01-01T00:00:00Z\r\n"
                                               "Registry Expiry Date: 2029-02-03T00:00:00Z\r\n");
    // The registrar's line comes first and has the later date, so neither the position nor the
    // later day decides, only the label.
    EXPECT_EQ(both.expiryDate, Days(2029, 2, 3));
    const TRecordFacts ending
        = WhoisRecordFacts("Domain Name: X.COM\r\n"
                           "Domain Status: pendingDelete https://icann.org/epp#pendingDelete\r\n"
                           "Domain Status: redemptionPeriod https://icann.org/epp#redemptionPeriod\r\n");
    // As with RDAP, redemption wins although pendingDelete stands on the earlier line. The state
    // is found even though an address follows it on the line.
    EXPECT_EQ(ending.ending, ReasonCode::Redemption);
    EXPECT_EQ(ending.expiryDate, 0);
}

TEST(Rdap, ARedirectNeverLeavesHttpsForPlainHttp)
{
    // An address that starts with https, in any case of letters, may be redirected to https only.
    // One that starts with plain http may move to either, and so may "http:", which is too short
    // to hold a host.
    const std::pair<const char *, std::string> cases[] = {
        {"https://rdap.example/domain/a.info", "https"},
        {"HTTPS://rdap.example/domain/a.info", "https"},
        {"http://rdap.example/domain/a.info", "http,https"},
        {"http:", "http,https"},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(TWebClient::RedirectProtocolsFor(url), allowed) << url;
}

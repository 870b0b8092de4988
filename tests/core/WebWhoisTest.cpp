/*
 * Asks a fake HTTP server through the real web client and checks both sides: the verdict drawn
 * from the page and the requests the server received. Tests that need only a page and a verdict
 * use one helper, while those that set a time-out, cut the connection or ask several times build
 * their own client. Much of it turns on the difference between "unreadable", an answer that proves
 * nothing, and "unreachable", no usable answer at all.
 */
#include "FakeServers.h"
#include "OutcomeKind.h"
#include "checkers/WhoisQuery.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each call has a fresh client, so no connection or setting carries over from one case to the
// next. The proxy is off unless given.
Outcome AskWeb(FakeHttpServer &server, const std::string &domain, TWebClient::ProxySettings proxy = {})
{
    TWebClient client;
    SetUpWebWhoisClient(client, proxy);
    return QueryWebWhois(client, domain, server.Address());
}

FakeHttpServer::Response Body(std::string body)
{
    FakeHttpServer::Response response;
    response.body = std::move(body);
    return response;
}

} // namespace

// Only the report's own words about the name asked decide; every other page
// (one that merely echoes the name, a soft "not found") decides nothing.
TEST(WebWhois, OnlyTheReportsWordsAboutTheNameDecide)
{
    // X.COM is the tail of MYX.COM and the head of X.COM.AU, so the name has to match as a whole
    // and not as a piece of text. Case and &quot; in place of quotes make no difference. An empty
    // page counts as unreachable, unlike a page whose words decide nothing.
    const std::pair<const char *, const char *> cases[] = {
        {"No match for \"X.COM\".\r\n>>> Last update of whois database", "free"},
        {"<pre>no MATCH for &quot;x.com&quot;.</pre>", "free"},
        {"   Domain Name: X.COM\n   Registrar: Example Inc.", "taken"},
        {"<pre>Domain Name:\tx.com\n</pre>", "taken"},
        {"No match for \"OTHER.COM\".", "unreadable"},
        {"No match for \"MYX.COM\".", "unreadable"},
        {"no Match", "unreadable"},
        {"<title>Page Not Found</title><p>The page you asked for was not found.</p>", "unreadable"},
        {"<h1>Verify you are human</h1><p>to see the record of x.com</p>", "unreadable"},
        {"Domain Name: MYX.COM\nRegistrar: Example Inc.", "unreadable"},
        {"Domain Name: X.COM.AU\nRegistrar: Example Inc.", "unreadable"},
        {"Registrar: Example Inc.", "unreadable"},
        {"", "unreachable"},
    };
    for (const auto &[body, kind] : cases) {
        FakeHttpServer server([&](const FakeHttpServer::Request &) { return Body(body); });
        EXPECT_EQ(KindOf(AskWeb(server, "x.com")), kind) << body;
        // A page that came with a good status is taken as it is: neither an undecided nor an empty
        // one is asked for again.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST(WebWhois, RequestCarriesTheHeadersAndAnEncodedName)
{
    FakeHttpServer server([](const FakeHttpServer::Request &) { return Body("Registrar"); });
    // Left raw, the blank would end the target in the request line, "&" would start another
    // parameter and "#" a fragment. They must go out as %20, %26 and %23.
    AskWeb(server, "a b&c#d.com");
    const FakeHttpServer::Request request = server.Requests().at(0);
    EXPECT_EQ(request.requestLine, "GET /cgi/whois?whois_nic=a%20b%26c%23d.com&type=domain HTTP/1.0");
    // Header names are looked up in lower case, and at() throws for a missing one, which fails the
    // test.
    EXPECT_EQ(request.headers.at("host"), server.Address());
    EXPECT_EQ(request.headers.at("referer"), "https://www.internic.net/whois.html");
    EXPECT_EQ(request.headers.at("connection"), "Keep-Alive");
    EXPECT_EQ(request.headers.at("accept-encoding"), "gzip, deflate");
    EXPECT_TRUE(request.headers.at("accept").starts_with("image/gif, image/x-xbitmap"));
    EXPECT_TRUE(request.headers.at("accept").ends_with("application/vnd.ms-powerpoint, */*"));
    EXPECT_EQ(request.headers.at("user-agent"),
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; domscout/1.7.0.0)");
    // A first request has no cookie to send, and without a proxy no proxy credentials may go to
    // the site itself.
    EXPECT_EQ(request.headers.count("cookie"), 0u);
    EXPECT_EQ(request.headers.count("proxy-authorization"), 0u);
}

// The status outweighs the body, and the failed request is made three times in all before the
// query gives up.
TEST(WebWhois, ErrorStatusIsTriedThreeTimesThenUnreadableNeverFree)
{
    FakeHttpServer server([](const FakeHttpServer::Request &) {
        FakeHttpServer::Response response = Body("Registrar");
        response.status = 404;
        return response;
    });
    TWebClient client;
    SetUpWebWhoisClient(client, {});
    const Outcome outcome = QueryWebWhois(client, "x.com", server.Address());
    // An error page: an answer that proves nothing, not a report out of reach.
    EXPECT_EQ(KindOf(outcome), "unreadable");
    EXPECT_EQ(outcome.reasonCode, ReasonCode::WebFailed);
    EXPECT_EQ(outcome.Reason(), "网页查询失败：HTTP 404");
    EXPECT_EQ(server.Requests().size(), 3u);

    FakeHttpServer gone([](const FakeHttpServer::Request &) { return Body("x"); });
    // Read while the server still runs; after the stop nothing listens there, so the connection
    // itself fails and the outcome is unreachable instead of unreadable.
    const std::string address = gone.Address();
    gone.Stop();
    TWebClient refused;
    SetUpWebWhoisClient(refused, {});
    EXPECT_EQ(KindOf(QueryWebWhois(refused, "x.com", address)), "unreachable");
}

TEST(WebWhois, FollowsARedirectAndDecodesGzip)
{
    FakeHttpServer server([](const FakeHttpServer::Request &request) {
        FakeHttpServer::Response response;
        // Both requests come to this one server: the first target starts with /cgi/ and gets the
        // redirect, the second is /final and gets the compressed record.
        if (request.target.starts_with("/cgi/")) {
            response.status = 302;
            response.headers.push_back("Location: /final");
        } else {
            response.body = "Domain Name: x.com\nRegistrar: Example";
            response.gzip = true;
        }
        return response;
    });
    // Taken can only come out if the relative Location was followed and the body unpacked, since
    // the first answer holds no record.
    EXPECT_EQ(AskWeb(server, "x.com").verdict, Verdict::Taken);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].target, "/final");

    FakeHttpServer gzipFree([](const FakeHttpServer::Request &) {
        FakeHttpServer::Response response = Body("No match for \"X.COM\".");
        response.gzip = true;
        return response;
    });
    EXPECT_EQ(AskWeb(gzipFree, "x.com").verdict, Verdict::Free);
}

TEST(WebWhois, ProxyGetsEveryRequestWithBasicCredentials)
{
    // The credentials are the Base64 form of name, colon and password. With both empty the colon
    // remains, and that alone encodes to "Og==".
    const std::pair<TWebClient::ProxySettings, std::string> cases[] = {
        {{true, "127.0.0.1", 0, "user", "pw"}, "Basic dXNlcjpwdw=="},
        {{true, "127.0.0.1", 0, "", ""}, "Basic Og=="},
    };
    // Taken by value, because the port is filled in below once the proxy server has one.
    for (auto [proxy, expected] : cases) {
        FakeHttpServer proxyServer([](const FakeHttpServer::Request &) { return Body("Registrar"); });
        proxy.port = proxyServer.Port();
        TWebClient client;
        SetUpWebWhoisClient(client, proxy);
        EXPECT_EQ(QueryWebWhois(client, "x.com", "reports.example").verdict, Verdict::Unknown);
        const FakeHttpServer::Request request = proxyServer.Requests().at(0);
        // A proxy is sent the full address with its host in the request line, where a direct
        // request has the path alone. The host name needs no server behind it, as the proxy
        // answers for it.
        EXPECT_EQ(request.target, "http://reports.example/cgi/whois?whois_nic=x.com&type=domain");
        EXPECT_EQ(request.headers.at("proxy-authorization"), expected);
    }
}

TEST(WebWhois, DisconnectCutsAGetThatNeverAnswers)
{
    FakeHttpServer server([](const FakeHttpServer::Request &) { return Body("x"); });
    server.SetNeverAnswer(true);
    TWebClient client;
    SetUpWebWhoisClient(client, {});
    // Waits until the request has reached the server, so that Disconnect hits a GET in progress
    // and not one that has yet to start.
    std::thread stopper([&] {
        while (server.Requests().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client.Tag = 1;
        client.Disconnect();
    });
    EXPECT_EQ(QueryWebWhois(client, "x.com", server.Address()).verdict, Verdict::Unknown);
    // The thread uses the client and the server by reference, so it has to end before they go out
    // of scope.
    stopper.join();
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(WebWhois, ATimeOutIsOneFailedTryAndARedirectLoopAnAnswerThatProvesNothing)
{
    FakeHttpServer hanging([](const FakeHttpServer::Request &) { return Body("x"); });
    hanging.SetNeverAnswer(true);
    TWebClient client;
    SetUpWebWhoisClient(client, {});
    client.TimeoutMs = 300;
    // Unlike an error status, which is asked three times, a time-out ends the query after one
    // request. Otherwise one silent server would cost the waiting time several times over.
    const Outcome timedOut = QueryWebWhois(client, "x.com", hanging.Address());
    EXPECT_EQ(KindOf(timedOut), "unreachable");
    EXPECT_EQ(hanging.Requests().size(), 1u) << "a report that let its time-out pass is not asked again at once";

    FakeHttpServer looping([](const FakeHttpServer::Request &) {
        FakeHttpServer::Response response;
        response.status = 302;
        // Leads back to a target that gives the same redirect, so following it never ends by
        // itself. The server did answer, hence unreadable and not unreachable.
        response.headers = {"Location: /cgi/whois"};
        return response;
    });
    const Outcome loop = AskWeb(looping, "x.com");
    EXPECT_EQ(KindOf(loop), "unreadable");
    EXPECT_EQ(loop.reasonCode, ReasonCode::Redirects);
}

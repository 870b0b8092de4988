/*
 * Checks whois lookups against fake servers on this machine. Most tests put a fake server's
 * address into a small ini table, pass it with a client to QueryWhois and compare the verdict, the
 * reason and the connections the server saw. Others drive the client or ReadWhoisAnswer directly,
 * to reach a cut from another thread or a rare socket state. A last table splits hosts from ports.
 */
#include "FakeServers.h"
#include "OutcomeKind.h"
#include "checkers/WhoisAnswer.h"
#include "checkers/WhoisClient.h"
#include "checkers/WhoisQuery.h"
#include "resources/DefaultWhoisTable.h"
#include "settings/WhoisTable.h"
#include "util/HostPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/net_tstamp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Builds one section's servers from ini text. Only whois_0 and token_0 are written whatever count
// says, so count=0 gives a section without servers and count=2 a second slot without an address;
// the failure test relies on both.
std::vector<TWhoisServer> TableFor(
    const std::string &section, const std::string &server, const std::string &token, int count = 1)
{
    return WhoisServersOf(TIniFile::Parse("[" + section + "]\r\ncount=" + std::to_string(count)
                              + "\r\nwhois_0=" + server + "\r\ntoken_0=" + token + "\r\n"),
        section);
}

} // namespace

TEST(WhoisCheck, OutcomesOfRegistryAnswers)
{
    struct Case {
        const char *section;
        std::string domain;
        std::string answer;
        Verdict verdict;
        ReasonCode reason;
    };
    // The three org answers meet the same token: a free name's phrase gives Free, a registration
    // Taken, and a limit notice must give Unknown rather than either. An answer of blanks alone
    // counts as Empty, like one of no bytes.
    const Case cases[] = {
        {"org", "likexian-have-no-money-to-register.org",
            ReadFixtureFile("whois/org/free-likexian-have-no-money-to-register.org.txt"), Verdict::Free,
            ReasonCode::None},
        {"org", "google.org", ReadFixtureFile("whois/org/registered-google.org.txt"), Verdict::Taken, ReasonCode::None},
        {"org", "google.org", ReadFixtureFile("whois-throttled/org/throttled-pir-whois-limit-exceeded.txt"),
            Verdict::Unknown, ReasonCode::Throttled},
        {"cn", "likexian-have-no-money-to-register.cn",
            ReadFixtureFile("whois/cn/free-likexian-have-no-money-to-register.cn.txt"), Verdict::Free,
            ReasonCode::None},
        {"cn", "google.cn", ReadFixtureFile("whois/cn/registered-google.cn.txt"), Verdict::Taken, ReasonCode::None},
        {"biz", "example.biz", "NO DATA FOUND\r\n", Verdict::Free, ReasonCode::None}, // phrases match in any case
        {"biz", "example.biz", " \r\n\t \r\n", Verdict::Unknown, ReasonCode::Empty},
        {"biz", "example.biz", "", Verdict::Unknown, ReasonCode::Empty},
        {"biz", "example.biz", std::string(300 * 1024, 'x'), Verdict::Unknown, ReasonCode::TooLong},
    };
    const TIniFile full = TIniFile::Parse(deWhois());
    for (const Case &c : cases) {
        FakeWhoisServer server([&](const std::string &) { return c.answer; });
        // The token comes from the built-in table and only the address is replaced, so a wrong
        // phrase in that table fails here as well.
        const std::vector<TWhoisServer> servers
            = WhoisServersOf(TIniFile::Parse(std::string("[") + c.section + "]\ncount=1\nwhois_0=" + server.Address()
                                 + "\ntoken_0=" + full.ReadString(c.section, "token_0", "") + "\n"),
                c.section);
        TWhoisClient client;
        const Outcome outcome = QueryWhois(client, servers, c.domain);
        EXPECT_EQ(outcome.verdict, c.verdict) << c.domain << ": " << c.answer.substr(0, 60);
        EXPECT_EQ(outcome.reasonCode, c.reason) << c.domain;
        // An answer that arrived is not asked again, nor is an overlong one.
        EXPECT_EQ(server.Queries().size(), 1u) << c.domain;
        EXPECT_EQ(server.Queries().at(0), c.domain);
        EXPECT_EQ(outcome.method, DecidedBy::Whois);
        EXPECT_EQ(outcome.server, server.Address());
    }
}

TEST(WhoisCheck, FailuresAreUnreachableWithTheirReasonNeverAVerdict)
{
    FakeWhoisServer server([](const std::string &) { return std::string("No match for"); });
    server.SetDelayMs(FakeWhoisServer::ResetConnection);
    TWhoisClient client;
    Outcome outcome = QueryWhois(client, TableFor("com", server.Address(), "No match for"), "a.com");
    EXPECT_EQ(KindOf(outcome), "unreachable");
    EXPECT_EQ(outcome.reasonCode, ReasonCode::Reset);
    EXPECT_EQ(server.ConnectionCount(), 3u); // a reset is tried again, three tries in all

    // Read before the stop and dialled after it: nobody listens on the port any more, so the
    // connection is refused.
    const uint16_t refusedPort = server.Port();
    server.Stop();
    TWhoisClient refused;
    outcome = QueryWhois(refused, TableFor("com", "127.0.0.1:" + std::to_string(refusedPort), "No match for"), "a.com");
    EXPECT_EQ(KindOf(outcome), "unreachable");
    EXPECT_EQ(outcome.reasonCode, ReasonCode::Refused);

    // A silent server costs one wait, not three.
    FakeWhoisServer silent;
    silent.SetDelayMs(FakeWhoisServer::NeverAnswer);
    TWhoisClient waiting;
    waiting.IdleTimeoutMs = 200;
    outcome = QueryWhois(waiting, TableFor("com", silent.Address(), "No match for"), "a.com");
    EXPECT_EQ(KindOf(outcome), "unreachable");
    EXPECT_EQ(outcome.reasonCode, ReasonCode::Timeout);
    EXPECT_EQ(silent.ConnectionCount(), 1u);

    FakeWhoisServer counted([](const std::string &) { return std::string("No match for"); });
    TWhoisClient noCount;
    outcome = QueryWhois(noCount, TableFor("com", counted.Address(), "No match for", 0), "a.com");
    EXPECT_EQ(KindOf(outcome), "final");
    EXPECT_EQ(outcome.reasonCode, ReasonCode::NoServer);
    // count=2 without whois_1: the missing server decides nothing and is never asked.
    const std::vector<TWhoisServer> half = TableFor("com", counted.Address(), "No match for", 2);
    int unknown = 0;
    // Each lookup picks one of the two slots. With an even choice, 40 lookups miss the empty slot
    // altogether about once in 2^40 runs, so the check for at least one Unknown is steady.
    for (int i = 0; i < 40; ++i) {
        TWhoisClient one;
        outcome = QueryWhois(one, half, "a.com");
        EXPECT_NE(outcome.verdict, Verdict::Taken);
        unknown += outcome.verdict == Verdict::Unknown;
    }
    EXPECT_GT(unknown, 0);
    // A lookup that met the empty slot sent nothing, and each other one asked once: 18 Unknown of
    // 40 mean 22 queries.
    EXPECT_EQ(counted.QueryCount(), static_cast<size_t>(40 - unknown));
}

TEST(WhoisCheck, ThreeServersAreUsedAboutEvenly)
{
    FakeWhoisServer first([](const std::string &) { return std::string("free"); });
    FakeWhoisServer second([](const std::string &) { return std::string("free"); });
    FakeWhoisServer third([](const std::string &) { return std::string("free"); });
    const std::vector<TWhoisServer> table
        = WhoisServersOf(TIniFile::Parse("[cn]\ncount=3\nwhois_0=" + first.Address() + "\ntoken_0=free\nwhois_1="
                             + second.Address() + "\ntoken_1=free\nwhois_2=" + third.Address() + "\ntoken_2=free\n"),
            "cn");
    // An even, independent choice gives each server about 100 of the 300 queries, with a standard
    // deviation near 8. The accepted range, 61 to 139, reaches almost five deviations to either
    // side, so chance alone hardly fails the test.
    for (int i = 0; i < 300; ++i) {
        TWhoisClient client;
        EXPECT_EQ(QueryWhois(client, table, "x.cn").verdict, Verdict::Free);
    }
    for (const FakeWhoisServer *server : {&first, &second, &third}) {
        EXPECT_GT(server->QueryCount(), 60u);
        EXPECT_LT(server->QueryCount(), 140u);
    }
}

TEST(WhoisClient, SendsTheNameWithCrLfAndRefusesAnOverlongAnswer)
{
    const std::string huge(TWhoisClient::MaxAnswerBytes + 3 * 1024 * 1024, 'x');
    FakeWhoisServer server([&](const std::string &query) { return query == "big.com" ? huge : "hello " + query; });
    TWhoisClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    std::string answer;
    // The name goes out as given, blanks included, hence two spaces after hello: one from the
    // server's text, one from the name.
    ASSERT_TRUE(client.Query(" spaced name ", answer));
    EXPECT_EQ(answer, "hello  spaced name ");
    EXPECT_FALSE(client.Query("big.com", answer));
    EXPECT_EQ(client.LastFailure(), TWhoisClient::Failure::TooLong);
    EXPECT_LE(answer.size(), TWhoisClient::MaxAnswerBytes);
}

TEST(WhoisClient, DisconnectCutsAPendingReadAndEveryLaterQuery)
{
    FakeWhoisServer server;
    server.SetDelayMs(FakeWhoisServer::NeverAnswer);
    TWhoisClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    // Waits until the server holds the query, so Disconnect comes from this second thread while
    // the client is left with the read, not during the connect or the send.
    std::thread stopper([&] {
        while (server.QueryCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client.Disconnect();
    });
    std::string answer;
    EXPECT_FALSE(client.Query("a.com", answer));
    // Joined first, so that Disconnect has returned before the second query starts. That query
    // must fail without dialling: the connection count stays at 1.
    stopper.join();
    EXPECT_FALSE(client.Query("a.com", answer));
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(WhoisClient, AnErrorMarkWithoutAHangUpIsReadOutAndTheAnswerStillRead)
{
    // A transmit time stamp waits on the socket's error queue: the socket is
    // marked with an error while the connection stays up, as it may be for
    // a moment before a reset's hang-up shows. The read must not take the
    // mark for news again and again, nor for the end.
    FakeWhoisServer server([](const std::string &query) { return "hello " + query; });
    // The answer is held back 200 ms, so the stamp is on the error queue while the read still
    // waits for its first byte.
    server.SetDelayMs(200);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // The first flag asks for a stamp on sending, the second has software stamps reported, and the
    // last queues the stamp without a copy of the packet. They must be set before the send they
    // are to stamp.
    const int stamps = SOF_TIMESTAMPING_TX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE | SOF_TIMESTAMPING_OPT_TSONLY;
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPING, &stamps, sizeof stamps), 0);
    const std::string query = "a.com\r\n";
    ASSERT_EQ(::send(fd, query.data(), query.size(), MSG_NOSIGNAL), static_cast<ssize_t>(query.size()));
    ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);

    TEventLoop loop;
    TEventLoop::Socket socket(loop, fd);
    std::optional<TWhoisExchange> exchange;
    std::atomic<bool> ended{false};
    Spawn(
        ReadWhoisAnswer(socket, std::chrono::steady_clock::now() + std::chrono::seconds(10), 10000),
        [&](TWhoisExchange done) {
            exchange = std::move(done);
            ended = true;
            loop.Quit();
        },
        [&](std::exception_ptr) { loop.Quit(); });
    // A read that spins never gives the loop back; cancelling ends it.
    std::thread watchdog([&] {
        // At most 500 x 10 ms = 5 s, inside the read's own 10 s, so a spinning read is cut here
        // before its deadline could end it. After a normal end the exchange is already stored when
        // Cancel comes.
        for (int i = 0; i < 500 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.Cancel();
    });
    loop.Run();
    watchdog.join();
    ASSERT_TRUE(exchange.has_value());
    EXPECT_EQ(exchange->failure, WhoisFailure::None);
    EXPECT_EQ(exchange->answer, "hello a.com");
}

TEST(HostPort, Table)
{
    struct Case {
        const char *text;
        const char *host;
        uint16_t port;
    };
    // A port is split off only when it is a number that fits, above 0; otherwise the whole text
    // stays the host and the default 43 is used, as for host:0 and host:99999. ::1 has several
    // colons and no brackets, so its end is not taken for port 1.
    const Case cases[] = {
        {"whois.nic.it", "whois.nic.it", 43},
        {"127.0.0.1:4343", "127.0.0.1", 4343},
        {"[::1]:4343", "::1", 4343},
        {"[::1]", "::1", 43},
        {"::1", "::1", 43},
        {"host:0", "host:0", 43},
        {"host:99999", "host:99999", 43},
        {"host:x", "host:x", 43},
        {"", "", 43},
    };
    for (const Case &c : cases) {
        const THostPort split = SplitHostPort(c.text, 43);
        EXPECT_EQ(split.host, c.host) << c.text;
        EXPECT_EQ(split.port, c.port) << c.text;
    }
}

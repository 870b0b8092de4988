#include "FakeServers.h"
#include "checkers/HostPort.h"
#include "checkers/WhoisQuery.h"
#include "resources/DefaultWhoisTable.h"
#include "settings/WhoisTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::vector<TWhoisServer> TableFor(
    const std::string &section, const std::string &server, const std::string &token, int count = 1)
{
    return WhoisServersOf(TIniFile::Parse("[" + section + "]\r\ncount=" + std::to_string(count)
                              + "\r\nwhois_0=" + server + "\r\ntoken_0=" + token + "\r\n"),
        section);
}

} // namespace

TEST(WhoisCheck, TokenDecisionsOnRegistryAnswers)
{
    struct Case {
        const char *section;
        std::string answer;
        bool registered;
    };
    const Case cases[] = {
        {"org", ReadFixtureFile("whois/org/free-likexian-have-no-money-to-register.org.txt"), false},
        {"org", ReadFixtureFile("whois/org/registered-google.org.txt"), true},
        {"cn", ReadFixtureFile("whois/cn/free-likexian-have-no-money-to-register.cn.txt"), false},
        {"cn", ReadFixtureFile("whois/cn/registered-google.cn.txt"), true},
        {"be", ReadFixtureFile("whois/be/free-u34jedzcq.be.txt"), false},
        {"biz", "NO DATA FOUND\r\n", true}, // the token is matched case-sensitively
        {"biz", " \r\n\t \r\n", true},      // a blank answer counts as empty
        {"biz", "", true},
    };
    for (const Case &c : cases) {
        FakeWhoisServer server([&](const std::string &) { return c.answer; });
        const TIniFile full = TIniFile::Parse(deWhois());
        const std::vector<TWhoisServer> servers
            = TableFor(c.section, server.Address(), full.ReadString(c.section, "token_0", ""));
        TWhoisClient client;
        std::string asked;
        EXPECT_EQ(QueryWhois(client, servers, std::string("example.") + c.section, &asked), c.registered)
            << c.section << ": " << c.answer.substr(0, 60);
        EXPECT_EQ(server.Queries(), std::vector<std::string>{std::string("example.") + c.section});
        EXPECT_EQ(asked, server.Address());
    }
}

TEST(WhoisCheck, FailedQueriesAreTriedThreeTimesAndCountAsRegistered)
{
    FakeWhoisServer server([](const std::string &) { return std::string("No match for"); });
    server.SetDelayMs(FakeWhoisServer::ResetConnection);
    TWhoisClient client;
    EXPECT_TRUE(QueryWhois(client, TableFor("com", server.Address(), "No match for"), "a.com"));
    EXPECT_EQ(server.ConnectionCount(), 3u);

    const uint16_t refusedPort = server.Port();
    server.Stop();
    TWhoisClient refused;
    EXPECT_TRUE(
        QueryWhois(refused, TableFor("com", "127.0.0.1:" + std::to_string(refusedPort), "No match for"), "a.com"));

    FakeWhoisServer counted([](const std::string &) { return std::string("No match for"); });
    TWhoisClient noCount;
    EXPECT_TRUE(QueryWhois(noCount, TableFor("com", counted.Address(), "No match for", 0), "a.com"));
    EXPECT_EQ(counted.QueryCount(), 0u);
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
    for (int i = 0; i < 300; ++i) {
        TWhoisClient client;
        EXPECT_FALSE(QueryWhois(client, table, "x.cn"));
    }
    for (const FakeWhoisServer *server : {&first, &second, &third}) {
        EXPECT_GT(server->QueryCount(), 60u);
        EXPECT_LT(server->QueryCount(), 140u);
    }
}

TEST(WhoisClient, SendsTheNameWithCrLfAndBoundsTheAnswer)
{
    const std::string huge(TWhoisClient::MaxAnswerBytes + 3 * 1024 * 1024, 'x');
    FakeWhoisServer server([&](const std::string &query) { return query == "big.com" ? huge : "hello " + query; });
    TWhoisClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    std::string answer;
    ASSERT_TRUE(client.Query(" spaced name ", answer));
    EXPECT_EQ(answer, "hello  spaced name ");
    ASSERT_TRUE(client.Query("big.com", answer));
    EXPECT_EQ(answer.size(), TWhoisClient::MaxAnswerBytes);
}

TEST(WhoisClient, DisconnectCutsAPendingReadAndEveryLaterQuery)
{
    FakeWhoisServer server;
    server.SetDelayMs(FakeWhoisServer::NeverAnswer);
    TWhoisClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    std::thread stopper([&] {
        while (server.QueryCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        client.Disconnect();
    });
    std::string answer;
    EXPECT_FALSE(client.Query("a.com", answer));
    stopper.join();
    EXPECT_FALSE(client.Query("a.com", answer));
    EXPECT_EQ(server.ConnectionCount(), 1u);
}

TEST(HostPort, Table)
{
    struct Case {
        const char *text;
        const char *host;
        uint16_t port;
    };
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

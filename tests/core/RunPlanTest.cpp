/*
 * Checks how PlanRun turns a server table and the run's chosen method into a plan: for each
 * extension its routes in order, canaries, whois servers, limits and service, with a list of the
 * table's problems beside them. Both tests parse table text with TIniFile and pass an empty
 * TRdapBootstrap, so an RDAP address can come only from the table. The first test covers ordinary
 * choices and defaults, the second values that are out of range or hold control characters. No
 * server is asked; the example hosts are compared as text.
 */
#include "engine/RunPlan.h"
#include "checkers/RdapBootstrap.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

namespace {

// org and info name the same RDAP host, but info has method=whois. com has no RDAP address, cn has
// a second entry with an empty server, and xyz has no entry at all.
const char kTable[] = "[org]\r\ncount=1\r\nwhois_0=whois.org.example\r\ntoken_0=NOT FOUND\r\n"
                      "rdap=https://rdap.org.example/\r\n"
                      "[info]\r\ncount=1\r\nwhois_0=whois.info.example\r\ntoken_0=NOT FOUND\r\n"
                      "rdap=https://rdap.org.example/v1/\r\nmethod=whois\r\n"
                      "[com]\r\ncount=1\r\nwhois_0=whois.com.example\r\ntoken_0=No match for\r\n"
                      "canary=Example.COM\r\n"
                      "[cn]\r\ncount=2\r\nwhois_0=whois.cn.example\r\ntoken_0=no matching record\r\n"
                      "whois_1=\r\ntoken_1=x\r\ncanary=none\r\n"
                      "[xyz]\r\ncount=0\r\n";

} // namespace

TEST(RunPlan, EachExtensionGetsItsRoutesInOrderWithTheirProofsAndBudgets)
{
    const TIniFile table = TIniFile::Parse(kTable);
    const TRdapBootstrap noBootstrap;
    struct Case {
        const char *what;
        const char *ext;
        CheckMethod method;
        std::vector<DecidedBy> routes;
        // The host of the RDAP address, without scheme or path.
        const char *service; // "" when it keeps a budget of its own
    };
    // Auto leaves the choice to the table, so method=whois keeps info off its RDAP address. An
    // explicit Rdap does not fall back to whois: com, which has no RDAP service, gets an empty
    // list of routes.
    const std::vector<Case> cases = {
        {"RDAP first, whois after it", "org", CheckMethod::Auto, {DecidedBy::Rdap, DecidedBy::Whois},
            "rdap.org.example"},
        {"the run asks whois", "org", CheckMethod::Whois, {DecidedBy::Whois}, ""},
        {"the run asks RDAP", "org", CheckMethod::Rdap, {DecidedBy::Rdap}, "rdap.org.example"},
        {"the table asks whois", "info", CheckMethod::Auto, {DecidedBy::Whois}, ""},
        {"no RDAP service known", "com", CheckMethod::Auto, {DecidedBy::Whois}, ""},
        {"RDAP asked for where none is known", "com", CheckMethod::Rdap, {}, ""},
        {"nothing set up: whois says so", "xyz", CheckMethod::Auto, {DecidedBy::Whois}, ""},
    };
    for (const Case &c : cases) {
        const TRunPlan plan = PlanRun({c.ext}, c.method, table, noBootstrap);
        EXPECT_EQ(plan.routes.at(c.ext).methods, c.routes) << c.what;
        // at() throws for a missing key, so count is asked first and a missing entry reads as "".
        EXPECT_EQ(plan.services.count(c.ext) ? plan.services.at(c.ext) : std::string(), c.service) << c.what;
    }

    // net has no section in the table and still gets a plan, with the web confirmation that com
    // has.
    const TRunPlan plan = PlanRun({"com", "net", "org", "cn"}, CheckMethod::Auto, table, noBootstrap);
    EXPECT_TRUE(plan.routes.at("com").webConfirm);
    EXPECT_TRUE(plan.routes.at("net").webConfirm);
    EXPECT_FALSE(plan.routes.at("org").webConfirm);
    // Canaries: the table's own (lower case), none, or the registry's site;
    // the free one is a long random name of the extension.
    EXPECT_EQ(plan.routes.at("com").canaries.registered, "example.com");
    EXPECT_TRUE(plan.routes.at("cn").canaries.off);
    EXPECT_EQ(plan.routes.at("org").canaries.registered, "nic.org");
    EXPECT_EQ(plan.routes.at("org").canaries.freeUnder, "org");
    // An entry that could decide nothing is left out and named.
    ASSERT_EQ(plan.whoisServers.at("cn").size(), 1u);
    EXPECT_EQ(plan.whoisServers.at("cn")[0].address, "whois.cn.example");
    ASSERT_EQ(plan.problems.size(), 1u);
    // The message keeps the table's own numbering: whois_1 is the second of two entries, although
    // the plan holds only one.
    EXPECT_EQ(plan.problems[0], QString("[cn] whois_1 没有设置服务器"));
}

TEST(RunPlan, OutlandishTableValuesAreBoundedAndControlCharactersNeverReachARoute)
{
    // Each section is one hostile entry; the plan reads it within bounds and names it.
    struct Case {
        const char *what;
        std::string section;
        size_t servers;
        int maxParallel;
        int minGapMs;
        const char *problem;
    };
    // Read from TServerLimits itself, so that a changed default does not break the rows that set
    // no cap.
    constexpr int kAny = TServerLimits{}.maxParallel;
    // One complete entry. Rows that append it and expect one server show that the bad value beside
    // it does not cost the good entry.
    const std::string server = "whois_0=whois.ok.example\r\ntoken_0=NOT FOUND\r\n";
    // 2147483647 still fits an int, so the count is bounded and whois_0 stays; 99999999999 does
    // not fit, and the section ends with no server. max_parallel=99999999 becomes 1000 and
    // min_gap_ms=2000000000 becomes 3600000, the upper ends of the ranges that the messages name.
    const std::vector<Case> cases = {
        {"ten million servers", "count=10000000\r\n" + server, 1, kAny, 0, "[org] count 应为 0 到 8 之间的整数"},
        {"the largest count", "count=2147483647\r\n" + server, 1, kAny, 0, "[org] count 应为 0 到 8 之间的整数"},
        {"a count past 32 bits", "count=99999999999\r\n" + server, 0, kAny, 0, "[org] count 应为 0 到 8 之间的整数"},
        {"a huge in-flight cap", "count=1\r\nmax_parallel=99999999\r\n" + server, 1, 1000, 0,
            "[org] max_parallel 应为 1 到 1000 之间的整数"},
        {"a gap of weeks", "count=1\r\nmin_gap_ms=2000000000\r\n" + server, 1, kAny, 3600000,
            "[org] min_gap_ms 应为 0 到 3600000 之间的整数"},
        {"an escape sequence in the server", "count=1\r\nwhois_0=whois\x1B[2J.example\r\ntoken_0=NOT FOUND\r\n", 0,
            kAny, 0, "[org] whois_0 不是有效的服务器地址"},
        {"a control character in the canary", "count=1\r\ncanary=nic\x07.org\r\n" + server, 1, kAny, 0,
            "[org] canary 不是有效的域名，改用默认的已注册域名"},
        {"an escape sequence in the RDAP address", "count=1\r\nrdap=https://rdap\x1B]0;x\x07.example/\r\n" + server, 1,
            kAny, 0, "[org] rdap 不是有效的地址"},
    };
    const TRdapBootstrap noBootstrap;
    for (const Case &c : cases) {
        const TRunPlan plan
            = PlanRun({"org"}, CheckMethod::Auto, TIniFile::Parse("[org]\r\n" + c.section), noBootstrap);
        EXPECT_EQ(plan.whoisServers.at("org").size(), c.servers) << c.what;
        EXPECT_EQ(plan.limits.at("org").maxParallel, c.maxParallel) << c.what;
        EXPECT_EQ(plan.limits.at("org").minGapMs, c.minGapMs) << c.what;
        ASSERT_FALSE(plan.problems.empty()) << c.what;
        // Only the first problem is compared; a row may lead to more.
        EXPECT_EQ(plan.problems[0], QString::fromUtf8(c.problem)) << c.what;
        // The same for every row: one row's canary is refused and replaced by the default, and the
        // others set none. Likewise rdapBase stays empty below, because the only row with an RDAP
        // address has it refused.
        EXPECT_EQ(plan.routes.at("org").canaries.registered, "nic.org") << c.what;
        EXPECT_TRUE(plan.routes.at("org").rdapBase.empty()) << c.what;
    }
}

/*
 * Checks address lookup and the detection of resolvers that answer for names that do not exist.
 * Scripted resolvers give fixed, missing or changing answers and record the names asked, so both
 * the result and the number of lookups can be compared. One test uses the system's resolver, on
 * literal addresses and an empty name.
 */
#include "ScriptedResolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

TEST(DnsCheck, ResolveAddressLimitsTheNameLength)
{
    ScriptedResolver resolver;
    resolver.otherwise = [](const std::string &) { return std::optional<std::string>("1.2.3.4"); };
    std::string address;
    EXPECT_TRUE(ResolveAddress(resolver, std::string(255, 'a'), address));
    EXPECT_EQ(address, "1.2.3.4");
    // The name one character over the limit must be refused before the resolver is reached, which
    // is why a single lookup is on record afterwards.
    EXPECT_FALSE(ResolveAddress(resolver, std::string(256, 'a'), address));
    EXPECT_EQ(resolver.Asked().size(), 1u);
}

TEST(DnsCheck, SystemResolverGivesDottedIPv4AndNothingForIPv6Only)
{
    TSystemResolver resolver;
    EXPECT_EQ(resolver.LookupIPv4("127.0.0.1"), std::optional<std::string>("127.0.0.1"));
    EXPECT_FALSE(resolver.LookupIPv4("::1").has_value());
    EXPECT_FALSE(resolver.LookupIPv4("").has_value());
}

TEST(DnsCheck, RedirectProbesCollectDistinctAddresses)
{
    ScriptedResolver fixed;
    fixed.otherwise = [](const std::string &) { return std::optional<std::string>("10.9.8.7"); };
    // The list starts with the address every probe will return, so an address already known must
    // not be added again.
    std::vector<std::string> addresses{"10.9.8.7"};
    DetectDnsRedirect(fixed, 10, addresses);
    EXPECT_EQ(addresses, std::vector<std::string>{"10.9.8.7"});
    ASSERT_EQ(fixed.Asked().size(), 10u);
    for (const std::string &name : fixed.Asked()) {
        EXPECT_TRUE(name.starts_with("DNSRedirectTESTZZ")) << name;
        EXPECT_TRUE(name.ends_with(".com")) << name;
        // The prefix has 17 characters and ".com" has 4, so size - 21 leaves the number: a name of
        // 24 characters holds 3 digits.
        const std::string number = name.substr(17, name.size() - 21);
        EXPECT_FALSE(number.empty());
        EXPECT_LT(std::stoi(number), 100000);
    }

    ScriptedResolver truthful;
    std::vector<std::string> none;
    DetectDnsRedirect(truthful, 10, none);
    EXPECT_TRUE(none.empty());

    ScriptedResolver changing;
    // Atomic because the probes call the resolver from several threads. Counting modulo 3, ten
    // answers hold just three distinct addresses.
    std::atomic<int> next{0};
    changing.otherwise
        = [&](const std::string &) { return std::optional<std::string>("10.0.0." + std::to_string(next++ % 3)); };
    std::vector<std::string> several;
    DetectDnsRedirect(changing, 10, several);
    EXPECT_EQ(several.size(), 3u);
}

TEST(DnsCheck, TheTenProbesRunAtTheSameTime)
{
    // Each lookup waits until all ten are under way (or gives up after a
    // long while): with one-at-a-time probes no more than one is ever seen.
    std::mutex lock;
    std::condition_variable allThere;
    int active = 0;
    int most = 0;
    ScriptedResolver resolver;
    resolver.otherwise = [&](const std::string &) -> std::optional<std::string> {
        std::unique_lock guard(lock);
        most = std::max(most, ++active);
        allThere.notify_all();
        // Waits on the highest count, not the current one: active falls as soon as the first
        // lookup leaves, and lookups that wake later would then miss the ten and sit out the
        // timeout.
        allThere.wait_for(guard, std::chrono::seconds(10), [&] { return most == 10; });
        --active;
        return std::nullopt;
    };
    std::vector<std::string> addresses;
    DetectDnsRedirect(resolver, 10, addresses);
    EXPECT_EQ(most, 10);
}

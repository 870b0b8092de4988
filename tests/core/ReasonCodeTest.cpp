/*
 * Checks the reason codes behind an undecided or ending result: their fixed names, their texts in
 * Chinese and English, and how both are written to and read from records. A code is turned into
 * text when the text is asked for, so the same outcome can speak either language. Two tests cover
 * how the command line picks its language from the environment. The last two cover records,
 * including those whose reason code is absent or not recognised.
 */
#include "checkers/ReasonCode.h"
#include "checkers/Outcome.h"
#include "engine/Language.h"
#include "records/RecordFormat.h"

#include <gtest/gtest.h>

#include <set>

TEST(ReasonCode, EachCodeHasItsNameAndATextInBothLanguages)
{
    struct Case {
        ReasonCode code;
        const char *name;
        const char *detail;
        const char *chinese;
        const char *english;
    };
    // The name is the same in both languages, as it is what records store. "web_failed" has a
    // place for the detail in its text, while "route_broken" gets it appended in brackets,
    // full-width ones in Chinese. None has neither a name nor a text.
    const Case cases[] = {
        {ReasonCode::Refused, "refused", "", "连接被拒绝", "connection refused"},
        {ReasonCode::Timeout, "timeout", "", "连接超时", "connection timed out"},
        {ReasonCode::Throttled, "throttled", "", "查询过于频繁", "queried too often"},
        {ReasonCode::NoServer, "no_server", "", "whois服务器设置错误", "whois server not set up"},
        {ReasonCode::Quota, "quota", "", "今日查询配额已用完", "today's query quota is used up"},
        {ReasonCode::PendingDelete, "pending_delete", "", "待删除", "pending delete"},
        // A detail fills the text's slot, or follows in brackets.
        {ReasonCode::WebFailed, "web_failed", "Couldn't resolve host name", "网页查询失败：Couldn't resolve host name",
            "web query failed: Couldn't resolve host name"},
        {ReasonCode::RouteBroken, "route_broken", "whois: nic.org", "查询途径的应答与已知域名不符（whois: nic.org）",
            "the route's answers contradict a known name (whois: nic.org)"},
        {ReasonCode::None, "", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReasonCodeName(c.code), c.name);
        EXPECT_EQ(ReasonText(c.code, c.detail, UiLanguage::Chinese), c.chinese) << c.name;
        EXPECT_EQ(ReasonText(c.code, c.detail, UiLanguage::English), c.english) << c.name;
    }
}

TEST(ReasonCode, EveryCodeReadsBackFromItsOwnNameAndNoTwoShareOne)
{
    std::set<std::string_view> names;
    // Walks the enum by number from Lookup to PendingDelete, so the values between them must be
    // consecutive. A new code has to stand within these bounds to be covered.
    for (int value = static_cast<int>(ReasonCode::Lookup); value <= static_cast<int>(ReasonCode::PendingDelete);
         ++value) {
        const auto code = static_cast<ReasonCode>(value);
        const std::string_view name = ReasonCodeName(code);
        ASSERT_FALSE(name.empty()) << value;
        // insert() reports false when the name is already in the set, which is how two codes
        // sharing a name would be noticed.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(ReasonCodeNamed(name), code) << name;
        EXPECT_FALSE(ReasonText(code, {}, UiLanguage::English).empty()) << name;
    }
    // None has the empty name, but the empty name does not read back as None: the lookup gives no
    // value, just as for an unknown name.
    EXPECT_EQ(ReasonCodeNamed(""), std::nullopt);
    EXPECT_EQ(ReasonCodeNamed("no_such_code"), std::nullopt);
}

TEST(ReasonCode, AnOutcomesReasonFollowsTheInterfaceLanguage)
{
    // The outcome is made before either language is chosen and holds the code, not a finished
    // text, so both calls to Reason() below can differ.
    const Outcome outcome = Outcome::Unreachable(ReasonCode::Reset);
    UseUiLanguage(UiLanguage::English);
    EXPECT_EQ(outcome.Reason(), "connection reset");
    // Chinese is also left in force for whatever runs next. Tests that compare Chinese reasons
    // without choosing a language would fail in the same process if English stayed on.
    UseUiLanguage(UiLanguage::Chinese);
    EXPECT_EQ(outcome.Reason(), "连接被重置");
}

TEST(ReasonCode, TheCommandLineTakesItsLanguageFromTheLocale)
{
    struct Case {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        UiLanguage language;
    };
    // LC_ALL is looked at first, then LC_MESSAGES, then LANG. A locale starting with "en" gives
    // English; the other rows, even German or "C", give Chinese.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, UiLanguage::Chinese},
        {nullptr, nullptr, "en_US.UTF-8", UiLanguage::English},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", UiLanguage::English},
        {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", UiLanguage::Chinese}, // LC_ALL first
        {"", "", "C.UTF-8", UiLanguage::Chinese},
        {"", nullptr, "de_DE.UTF-8", UiLanguage::Chinese},
    };
    for (const Case &c : cases) {
        // Writing a null char pointer to a stream is undefined, so unset variables are shown as
        // "-".
        EXPECT_EQ(LocaleUiLanguage(c.lcAll, c.lcMessages, c.lang), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(ReasonCode, DomscoutLanguageChoosesTheCommandLinesLanguageOverTheLocale)
{
    struct Case {
        const char *chosen;
        const char *lang;
        UiLanguage language;
    };
    // The chosen value may be a bare language such as "en" or a locale such as "zh_CN". Where it
    // decides, the locale in the same row says the opposite, so the two sources cannot be
    // confused.
    const Case cases[] = {
        {"en", "zh_CN.UTF-8", UiLanguage::English},
        {"zh_CN", "en_US.UTF-8", UiLanguage::Chinese},
        {"", "en_US.UTF-8", UiLanguage::English},   // unset: the locale
        {"fr", "en_US.UTF-8", UiLanguage::English}, // no language of ours: the locale
        {nullptr, "C.UTF-8", UiLanguage::Chinese},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandLineUiLanguage(c.chosen, nullptr, nullptr, c.lang), c.language)
            << (c.chosen ? c.chosen : "-") << " " << c.lang;
}

TEST(RecordFormat, ARecordCarriesItsReasonCodeAndUnicodeNameAndReadsBack)
{
    TDecidedName name;
    name.domainName = "xn--fiq228c.org";
    // The length is that of the converted label: "xn--fiq228c" has 11 characters, while its
    // Chinese form has two.
    name.labelLength = 11;
    name.ext = "org";
    name.verdict = Verdict::Unknown;
    name.reasonCode = ReasonCode::Timeout;
    name.reason = "连接超时";
    const std::string json = RecordFormat::JsonObject(name);
    // The text is compared as a whole, so the order of the keys counts too. Fields that were not
    // set are written as empty strings, and the Unicode name is worked out from the domain name,
    // as nothing above sets it.
    EXPECT_EQ(json,
        R"({"name":"xn--fiq228c.org","ext":"org","verdict":"unknown","reason":"连接超时","expiry":"","method":"",)"
        R"("server":"","checked_at":"","unicode":"中文.org","reason_code":"timeout"})");
    // The columns follow the order of the JSON keys. The five commas after the reason enclose the
    // four empty fields from expiry to checked_at.
    EXPECT_EQ(RecordFormat::CsvLine(name), "xn--fiq228c.org,org,unknown,连接超时,,,,,中文.org,timeout");
    const std::optional<TDecidedName> back = RecordFormat::FromJsonObject(json);
    // FromJsonObject gives an empty optional when it cannot read a record, so this must hold
    // before back is dereferenced.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->reasonCode, ReasonCode::Timeout);
    EXPECT_EQ(back->reason, "连接超时");
}

TEST(RecordFormat, ARecordWithoutACodeReadsWithNone)
{
    // The second and third rows also lack expiry, method, server and checked_at altogether, so a
    // record need not have these keys to be read.
    const char *lines[] = {
        // Written before reasons had codes.
        R"({"name":"busy.org","ext":"org","verdict":"unknown","reason":"查询过于频繁","expiry":"","method":"whois","server":"","checked_at":""})",
        // A code from a later version.
        R"({"name":"busy.org","ext":"org","verdict":"unknown","reason":"查询过于频繁","reason_code":"new_code"})",
        R"({"name":"busy.org","ext":"org","verdict":"unknown","reason":"查询过于频繁","reason_code":7})",
    };
    for (const char *line : lines) {
        const std::optional<TDecidedName> name = RecordFormat::FromJsonObject(line);
        ASSERT_TRUE(name) << line;
        // A code that is absent, unknown or not a text becomes None and does not spoil the record.
        // The reason must then come from the stored text, since None has no text of its own.
        EXPECT_EQ(name->reasonCode, ReasonCode::None) << line;
        EXPECT_EQ(name->reason, "查询过于频繁") << line;
        EXPECT_EQ(name->verdict, Verdict::Unknown) << line;
    }
}

#pragma once

// The outside web services that the result lists open, in one place.
inline constexpr char kGoogleSearch[] = "https://www.google.com/search?q=";
inline constexpr char kBaiduSearch[] = "https://www.baidu.com/s?word=";
// Alexa's traffic pages closed in 2022; Similarweb serves the same purpose.
inline constexpr char kTrafficRank[] = "https://www.similarweb.com/website/";
inline constexpr char kWebWhoisService[] = "https://www.whois.com/whois/";

struct TRegistrar {
    const char16_t *caption;
    const char *site; // the button's hint; the address is built from it
};
inline constexpr TRegistrar kRegistrars[] = {
    {u"新网", "www.xinnet.com"},
    {u"新一代", "www.now.cn"},
};
// Sent with "&from=" to the registrars.
inline constexpr char kRegistrarReferrer[] = "domscout";

/*
 * Builds the web addresses opened for a domain name. Encoded escapes the name, a service prefix
 * goes before it, and Url parses the whole strictly, while SiteOf sets the host directly.
 */
#include "engine/WebLinks.h"

#include "resources/WebServices.h"

namespace WebLinks {
namespace {

QString Encoded(const QString &text)
{
    // Escapes the UTF-8 bytes, so the result is plain ASCII and Latin-1 loses nothing: "a&b"
    // becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl Url(const QString &text)
{
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

QString NameWithoutExtension(const QString &domainName)
{
    // "example.co.uk" gives "example"; a name without a dot comes back whole.
    return domainName.section(QLatin1Char('.'), 0, 0);
}

QUrl SiteOf(const QString &domainName)
{
    // The name is only ever a host: a name such as "evil@x.com" or
    // "a/b.com" makes no valid address instead of another host or path.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("www.") + domainName, QUrl::StrictMode);
    return url;
}

QUrl GoogleSearch(const QString &domainName)
{
    return Url(QString::fromLatin1(kGoogleSearch) + Encoded(NameWithoutExtension(domainName)));
}

QUrl BaiduSearch(const QString &domainName)
{
    return Url(QString::fromLatin1(kBaiduSearch) + Encoded(NameWithoutExtension(domainName)));
}

QUrl TrafficRank(const QString &domainName)
{
    return Url(QString::fromLatin1(kTrafficRank) + Encoded(domainName) + QLatin1Char('/'));
}

QUrl WebWhois(const QString &domainName)
{
    return Url(QString::fromLatin1(kWebWhoisService) + Encoded(domainName));
}

QUrl Registrar(const QString &site, const QString &domainName)
{
    // The site goes in unescaped, so it must come without a scheme or a query of its own.
    return Url(QStringLiteral("http://") + site + QStringLiteral("?domain=") + Encoded(domainName)
        + QStringLiteral("&from=") + QString::fromLatin1(kRegistrarReferrer));
}

} // namespace WebLinks

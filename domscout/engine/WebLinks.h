#pragma once

#include <QString>
#include <QUrl>

// Addresses the result lists open. Names and typed texts are percent-encoded
// so that a "&", "#" or blank cannot change the address.
namespace WebLinks {

// The part of a full domain name before its first ".".
QString NameWithoutExtension(const QString &domainName);

QUrl SiteOf(const QString &domainName);       // http://www.<name>; invalid unless a host name
QUrl GoogleSearch(const QString &domainName); // on the name without extension
QUrl BaiduSearch(const QString &domainName);  // on the name without extension
QUrl TrafficRank(const QString &domainName);  // of the full name
QUrl WebWhois(const QString &domainName);     // registration details
QUrl Registrar(const QString &site, const QString &domainName);

} // namespace WebLinks

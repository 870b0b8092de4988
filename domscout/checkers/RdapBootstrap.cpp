/*
 * Turns bootstrap JSON into a map from lower-cased extension to its https service addresses, and
 * looks addresses up in it. Parse fills the map and BuiltIn runs it once over the embedded
 * resource; BaseOf then reads the result without changing it.
 */
#include "checkers/RdapBootstrap.h"

#include "util/TextTools.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

std::optional<TRdapBootstrap> TRdapBootstrap::Parse(std::string_view json)
{
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    TRdapBootstrap bootstrap;
    bootstrap.publication_ = root.value(QStringLiteral("publication")).toString().toStdString();
    for (const QJsonValue service : root.value(QStringLiteral("services")).toArray()) {
        const QJsonArray parts = service.toArray();
        if (parts.size() < 2)
            continue;
        // Parse skips a service without an https address, so each list in bases_ has at least one
        // entry and BaseOf can call front().
        std::vector<std::string> urls;
        for (const QJsonValue url : parts.at(1).toArray()) {
            const std::string text = url.toString().toStdString();
            if (text.starts_with("https://")) // a plain address from the bootstrap is never used
                urls.push_back(text);
        }
        if (urls.empty())
            continue;
        // All extensions of one service share its address list; an extension listed again by a
        // later service takes the later list.
        for (const QJsonValue tld : parts.at(0).toArray())
            bootstrap.bases_[AsciiLower(tld.toString().toStdString())] = urls;
    }
    if (bootstrap.publication_.empty() || bootstrap.bases_.empty())
        return std::nullopt;
    return bootstrap;
}

std::string TRdapBootstrap::BuiltInText()
{
    QFile file(QStringLiteral(":/data/rdap-dns.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("the built-in RDAP bootstrap is missing");
    return file.readAll().toStdString();
}

const TRdapBootstrap &TRdapBootstrap::BuiltIn()
{
    // The static local is built on the first call, once even when threads race; a throw leaves it
    // unbuilt, so the next call tries again.
    static const TRdapBootstrap builtIn = [] {
        std::optional<TRdapBootstrap> parsed = Parse(BuiltInText());
        if (!parsed)
            throw std::logic_error("the built-in RDAP bootstrap does not parse");
        return *parsed;
    }();
    return builtIn;
}

std::string TRdapBootstrap::BaseOf(std::string_view ext) const
{
    const auto found = bases_.find(AsciiLower(ext));
    return found == bases_.end() ? std::string() : found->second.front();
}

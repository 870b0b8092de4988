/*
 * Turns an RDAP reply into an Outcome. The HTTP status is judged first, and only a 200 goes on to
 * have its domain object read. Taken needs an object that names the domain asked, Free comes only
 * from a 404, and the rest stays Unknown, with a kind that tells whether asking again is
 * worthwhile.
 */
#include "checkers/RdapAnswer.h"

#include "checkers/RecordFacts.h"
#include "checkers/WhoisAnswer.h"
#include "util/TextTools.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <string>

namespace {

// Gives nothing for broken JSON, and also for valid JSON whose top level is an array.
std::optional<QJsonObject> JsonObjectOf(std::string_view body)
{
    QJsonParseError error{};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A domain object proves the name taken only when it is that name's: its
// ldhName is the name asked.
Outcome ReadDomainObject(std::string_view body, std::string_view domainName)
{
    const std::optional<QJsonObject> object = JsonObjectOf(body);
    if (!object || object->value(QStringLiteral("objectClassName")).toString() != QStringLiteral("domain"))
        return Outcome::Unreadable(ReasonCode::Unreadable);
    const QJsonObject &domain = *object;
    const std::string ldhName = domain.value(QStringLiteral("ldhName")).toString().toStdString();
    // A missing ldhName, or one that is not a string, also reads as empty here.
    if (ldhName.empty())
        return Outcome::Unreadable(ReasonCode::Unreadable);
    if (!IsSameDomainName(ldhName, domainName))
        return Outcome::Unreadable(ReasonCode::OtherName);

    TRecordFacts facts;
    // A missing or mistyped "events" or "status" reads as an empty array, so the name still counts
    // as Taken. With several expiration events the last one sets the date.
    for (const QJsonValue event : domain.value(QStringLiteral("events")).toArray()) {
        const QJsonObject fields = event.toObject();
        if (fields.value(QStringLiteral("eventAction")).toString() == QStringLiteral("expiration"))
            facts.expiryDate = ParseRecordDate(fields.value(QStringLiteral("eventDate")).toString().toStdString());
    }
    for (const QJsonValue status : domain.value(QStringLiteral("status")).toArray()) {
        const ReasonCode ending = EndingStateOf(status.toString().toStdString());
        // Redemption outranks the other ending states in whichever order they are listed:
        // PendingDelete then Redemption ends as Redemption, and so does the reverse.
        if (ending != ReasonCode::None && facts.ending != ReasonCode::Redemption)
            facts.ending = ending;
    }
    return Outcome::Taken(facts.expiryDate, facts.ending);
}

} // namespace

Outcome ClassifyRdapAnswer(
    long status, std::string_view body, std::optional<std::chrono::seconds> retryAfter, std::string_view domainName)
{
    switch (status) {
    case 200:
        return ReadDomainObject(body, domainName);
    // Free needs a blank body or a JSON object. The object's content is not looked at.
    case 404:
        // A web server's own "not found" page, not the registry's answer.
        if (!IsBlank(body) && !JsonObjectOf(body))
            return Outcome::Unreadable(ReasonCode::Unreadable);
        return Outcome::Free();
    // Final: the same name would be refused again.
    case 400:
        return Outcome::Unknown(ReasonCode::InvalidName);
    case 429:
        return Outcome::Throttled(ReasonCode::Throttled, retryAfter);
    case 403:
        return Outcome::Throttled(ReasonCode::Rejected, retryAfter); // some front ends shed load this way
    case 503:
        // Handled apart from the other 5xx codes, so that the server's retry time is kept and the
        // outcome is Passing, not Unreachable, which would count against the registry's health.
        return Outcome::Passing(ReasonCode::ServerError, retryAfter);
    default:
        break;
    }
    const std::string shownStatus = "HTTP " + std::to_string(status);
    // 502 becomes Unreachable with "HTTP 502" and is asked again; 302 becomes a final Unknown with
    // the bare "302" as its detail.
    return status >= 500 && status < 600 ? Outcome::Unreachable(ReasonCode::ServerError, shownStatus)
                                         : Outcome::Unknown(ReasonCode::HttpStatus, std::to_string(status));
}

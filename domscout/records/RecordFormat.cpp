/*
 * Turns a decided name into a CSV or JSON line and reads the JSON form back. Values converts every
 * column to UTF-8 text in the order of kFields; both line writers walk that list and add only
 * separators, quoting and, for JSON, the keys. FromJsonObject finds fields by key, not by
 * position, so columns may move without breaking old lines. It works the label length out again
 * from the name and does not read the "unicode" column.
 */
#include "records/RecordFormat.h"

#include "checkers/DecidedBy.h"
#include "checkers/RecordFacts.h"
#include "util/IdnName.h"
#include "util/TextTools.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::string ExpiryIso(double expiryDate)
{
    return ExpiryDateOf(expiryDate).toString(Qt::ISODate).toStdString(); // empty when not known
}

// The clock's epoch stands for "not known" and gives an empty string, so a check at exactly
// 1970-01-01T00:00:00Z would too. Qt::ISODate writes whole seconds: the milliseconds do not
// survive a write and read back.
std::string TimeIso(std::chrono::system_clock::time_point at)
{
    if (at == std::chrono::system_clock::time_point{})
        return {};
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate).toStdString();
}

const char *VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Free:
        return "free";
    case Verdict::Taken:
        return "taken";
    case Verdict::Unknown:
        break;
    }
    return "unknown";
}

std::string JsonString(const std::string &value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const unsigned char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            quoted += "\\u00";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 15];
        } else {
            quoted += static_cast<char>(c); // UTF-8 passes as it is
        }
    }
    return quoted + "\"";
}

std::string CsvField(const std::string &given)
{
    // A spreadsheet runs a cell that begins like a formula; a leading ' makes
    // it text (and is not shown).
    const bool formulaLike
        = !given.empty() && std::string_view("=+-@\t\r").find(given.front()) != std::string_view::npos;
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =a"b
    // becomes '=a"b and then "'=a""b".
    const std::string value = formulaLike ? "'" + given : given;
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

namespace RecordFormat {

// Must give one value per entry of kFields, in the same order: JsonObject takes the key for value
// i from kFields[i], so a column added here alone would read past that array.
std::vector<std::string> Values(const TDecidedName &name)
{
    // The name is GBK in the core (ASCII for every name a registry holds).
    return {GbkToQString(name.domainName).toStdString(), name.ext, VerdictText(name.verdict), name.reason,
        ExpiryIso(name.expiryDate), std::string(DecidedByText(name.method)), name.server, TimeIso(name.checkedAt),
        IdnUnicodeName(name.domainName), std::string(ReasonCodeName(name.reasonCode))};
}

std::string CsvHeader()
{
    std::string header;
    for (const char *field : kFields)
        header += std::string(header.empty() ? "" : ",") + field;
    return header;
}

std::string CsvLine(const TDecidedName &name)
{
    const std::vector<std::string> values = Values(name);
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? "," : "") + CsvField(values[i]);
    return line;
}

std::string JsonObject(const TDecidedName &name)
{
    const std::vector<std::string> values = Values(name);
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? ",\"" : "{\"") + std::string(kFields[i]) + "\":" + JsonString(values[i]);
    return line + "}";
}

// The line may keep its line feed, which JSON takes as white space. Only bad JSON, a value that is
// no object, or an unusable name rejects a record; the other fields fall back to defaults.
std::optional<TDecidedName> FromJsonObject(std::string_view line)
{
    QJsonParseError error{};
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    // A missing field or one that is not a string gives an empty text, not an error.
    const auto text = [&record](const char *field) { return record.value(QLatin1String(field)).toString(); };
    TDecidedName name;
    name.domainName = QStringToGbk(text("name"));
    // The name needs a label before its first dot: "example.com" gives dot 7, while ".com" (dot 0)
    // and "com" (no dot) are refused.
    const size_t dot = name.domainName.find('.');
    if (name.domainName.empty() || dot == 0 || dot == std::string::npos)
        return std::nullopt;
    name.labelLength = IdnWrittenLabelLength(name.domainName, static_cast<int32_t>(dot));
    name.ext = text("ext").toStdString();
    const QString verdict = text("verdict");
    name.verdict = verdict == QLatin1String("free") ? Verdict::Free
        : verdict == QLatin1String("taken")         ? Verdict::Taken
                                                    : Verdict::Unknown;
    name.reason = text("reason").toStdString();
    name.reasonCode = ReasonCodeNamed(text("reason_code").toStdString()).value_or(ReasonCode::None);
    name.expiryDate = ExpiryDaysOf(QDate::fromString(text("expiry"), Qt::ISODate));
    name.method = DecidedByFromText(text("method").toStdString()).value_or(DecidedBy::None);
    name.server = text("server").toStdString();
    // The clock holds some 290 years either side of 1970: a time beyond a
    // sane span is no time at all.
    if (const QDateTime at = QDateTime::fromString(text("checked_at"), Qt::ISODate);
        at.isValid() && at.date().year() >= 1970 && at.date().year() <= 2200)
        name.checkedAt = std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
    return name;
}

} // namespace RecordFormat

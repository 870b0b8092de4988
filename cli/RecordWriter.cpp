#include "RecordWriter.h"

#include "checkers/TextTools.h"

#include <QDate>
#include <QDateTime>

namespace {

constexpr const char *kFields[] = {"name", "ext", "verdict", "reason", "expiry", "method", "server", "checked_at"};

std::string ExpiryIso(double expiryDate)
{
    if (expiryDate == 0)
        return {};
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(expiryDate)).toString(Qt::ISODate).toStdString();
}

std::string TimeIso(std::chrono::system_clock::time_point at)
{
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

std::vector<std::string> Values(const TCheckedName &name)
{
    // Names are ASCII; a reason may be Chinese (GBK in the core): UTF-8 out.
    return {name.domainName, name.ext, VerdictText(name.verdict), name.reason,
        ExpiryIso(name.expiryDate), name.method, name.server, TimeIso(name.checkedAt)};
}

std::string JsonString(const std::string &value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const unsigned char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            quoted += "\\u00";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 15];
        } else {
            quoted += static_cast<char>(c); // UTF-8 passes as it is
        }
    }
    return quoted + "\"";
}

std::string CsvField(const std::string &value)
{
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

TRecordWriter::TRecordWriter(std::FILE *out, CliOptions::Format format) : out_(out), format_(format)
{
}

void TRecordWriter::Begin()
{
    if (format_ != CliOptions::Format::Csv)
        return;
    std::string header;
    for (const char *field : kFields)
        header += std::string(header.empty() ? "" : ",") + field;
    std::fputs((header + "\n").c_str(), out_);
    std::fflush(out_);
}

void TRecordWriter::Write(const TCheckedName &name)
{
    std::fputs((Record(name, format_) + "\n").c_str(), out_);
    std::fflush(out_);
}

std::string TRecordWriter::Record(const TCheckedName &name, CliOptions::Format format)
{
    const std::vector<std::string> values = Values(name);
    std::string line;
    switch (format) {
    case CliOptions::Format::Jsonl:
        for (size_t i = 0; i < values.size(); ++i)
            line += (i ? ",\"" : "{\"") + std::string(kFields[i]) + "\":" + JsonString(values[i]);
        return line + "}";
    case CliOptions::Format::Csv:
        for (size_t i = 0; i < values.size(); ++i)
            line += (i ? "," : "") + CsvField(values[i]);
        return line;
    case CliOptions::Format::Text:
        break;
    }
    line = values[0] + "  " + values[2];
    if (!values[3].empty())
        line += "  (" + values[3] + ")";
    return line;
}

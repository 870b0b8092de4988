/*
 * Turns a list of decided names into the text of an export: a detailed listing to read, CSV, JSON
 * or the bare labels, and builds dated default file names. Each export returns its whole text as
 * one string and leaves saving it to the caller. The detailed listing takes the texts the list
 * shows and converts them to GBK, while CSV and JSON pass the record itself to RecordFormat. The
 * listing and the labels go through AddLine, so control characters are escaped there line by line.
 */
#include "records/ListExport.h"

#include "records/RecordFormat.h"
#include "util/TextTools.h"

#include <QLocale>

namespace ListExport {
namespace {

constexpr int64_t kRowsPerTick = 4096;

// Right-aligns the bytes in a field of `width` bytes; longer text stays whole.
std::string RightAligned(const std::string &bytes, size_t width)
{
    // The width counts GBK bytes, two for a Chinese character: a heading of four such characters
    // has 8 bytes and gets 12 blanks in a field of 20. Comparing first keeps the unsigned
    // subtraction from wrapping.
    return bytes.size() >= width ? bytes : std::string(width - bytes.size(), ' ') + bytes;
}

// Nothing from outside (a name, a server's words) starts a line of its own
// or reaches a terminal that shows the file.
void AddLine(std::string &out, const std::string &line)
{
    // The line end is added after the escaping, which would otherwise catch it too.
    out += EscapeControls(line, false);
    out += "\r\n";
}

QString DatedName(const QString &prefix, const QDateTime &now)
{
    // The day name follows the default locale: with an English one, 5 March 2024 ends in "Tue)".
    return prefix + now.toString(QStringLiteral("(yy年MM月dd日 "))
        + QLocale().dayName(now.date().dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(')');
}

} // namespace

std::string DetailedList(
    const TDecidedRows &list, const QString &windowCaption, const QDateTime &now, const TWorkProgress &progress)
{
    TProgressTicker ticker(progress, list.Count(), kRowsPerTick);
    const bool taken = list.Holds() == Verdict::Taken;
    // Names as the list shows them: an IDN in its own script beside its xn-- form.
    std::string out;
    AddLine(out, QStringToGbk(windowCaption));
    AddLine(out, "");
    AddLine(out,
        RightAligned(QStringToGbk(QStringLiteral("本次查询日期：")
                         + now.toString(QStringLiteral("yyyy年MM月dd日 hh点mm分ss秒"))),
            40));
    AddLine(out, std::string(87, '-'));
    AddLine(out, "");
    if (taken) {
        AddLine(out, "");
        AddLine(out, QStringToGbk(QStringLiteral("已注册域名列表：")));
        AddLine(out, "");
        AddLine(out,
            RightAligned(QStringToGbk(QStringLiteral("域名名称")), 20) + " "
                + RightAligned(QStringToGbk(QStringLiteral("长度")), 5) + " "
                + RightAligned(QStringToGbk(QStringLiteral("失效日期")), 15));
        for (int row = 0; row < list.Count(); ++row) {
            ticker.Step(row + 1);
            // A name longer than 20 bytes pushes its row's other columns to the right instead of
            // being cut.
            AddLine(out,
                RightAligned(QStringToGbk(list.ItemText(row, ResultColumn::Name)), 20) + " "
                    + RightAligned(std::to_string(list.Row(row).labelLength), 5) + " "
                    + RightAligned(QStringToGbk(list.ItemText(row, ResultColumn::Expiry)), 15));
        }
    } else if (list.Holds() == Verdict::Unknown) {
        AddLine(out, QStringToGbk(QStringLiteral("未能确定的域名列表：")));
        AddLine(out, "");
        for (int row = 0; row < list.Count(); ++row) {
            ticker.Step(row + 1);
            AddLine(out,
                QStringToGbk(list.ItemText(row, ResultColumn::Name)) + "  "
                    + QStringToGbk(list.ItemText(row, ResultColumn::Reason)));
        }
    } else {
        AddLine(out, QStringToGbk(QStringLiteral("未注册域名列表：")));
        AddLine(out, "");
        for (int row = 0; row < list.Count(); ++row) {
            ticker.Step(row + 1);
            AddLine(out, QStringToGbk(list.ItemText(row, ResultColumn::Name)));
        }
    }
    return out;
}

std::string CsvList(const TDecidedRows &list, const TWorkProgress &progress)
{
    TProgressTicker ticker(progress, list.Count(), kRowsPerTick);
    // The UTF-8 byte order mark has to be the first bytes of the text, where spreadsheet programs
    // look for it.
    std::string out = "\xEF\xBB\xBF" + RecordFormat::CsvHeader() + "\r\n";
    for (int row = 0; row < list.Count(); ++row) {
        ticker.Step(row + 1);
        out += RecordFormat::CsvLine(list.Row(row)) + "\r\n";
    }
    return out;
}

std::string JsonList(const TDecidedRows &list, const TWorkProgress &progress)
{
    TProgressTicker ticker(progress, list.Count(), kRowsPerTick);
    std::string out = "[";
    for (int row = 0; row < list.Count(); ++row) {
        ticker.Step(row + 1);
        // The comma goes before every row but the first, as JSON allows none after the last; an
        // empty list still gives a valid empty array.
        out += (row ? ",\n" : "\n") + RecordFormat::JsonObject(list.Row(row));
    }
    return out + "\n]\n";
}

std::string WordLibrary(const TDecidedRows &list, const TWorkProgress &progress)
{
    TProgressTicker ticker(progress, list.Count(), kRowsPerTick);
    std::string out;
    for (int row = 0; row < list.Count(); ++row) {
        ticker.Step(row + 1);
        const std::string &name = list.Row(row).domainName;
        const size_t dot = name.find('.');
        // Cuts at the first dot, so "abc.com.cn" gives "abc". GBK trail bytes start at 0x40, so a
        // dot byte is never half of a character. A name without a dot leaves an empty line.
        AddLine(out, dot == std::string::npos ? std::string() : name.substr(0, dot));
    }
    return out;
}

QString DefaultListFileName(const QDateTime &now)
{
    return DatedName(QStringLiteral("域名查询"), now);
}

QString DefaultLibraryFileName(const QDateTime &now)
{
    return DatedName(QStringLiteral("域名字典"), now);
}

} // namespace ListExport

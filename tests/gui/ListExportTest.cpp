/*
 * Checks the texts that a result list is exported as: detailed list, word library, CSV and JSON,
 * along with default file names and reading a dictionary back. Tests fill a TStoredList, whose
 * Verdict decides the layout of the detailed list, and compare the exported bytes with text
 * spelled out by hand. The detailed list is expected in GBK, CSV in UTF-8 with a byte order mark.
 * A fixed caption and time keep the results repeatable. Long work takes a progress callback, and a
 * false answer from it must end the work with TWorkCancelled.
 */
#include "records/ListExport.h"
#include "StoredList.h"
#include "engine/DictionaryFile.h"
#include "settings/AtomicFile.h"
#include "util/TextTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A Monday, which the file name test relies on. The one-digit hour, minute and second show the
// padding with zeros: 09, 05, 07.
const QDateTime kWhen(QDate(2008, 12, 22), QTime(9, 5, 7));
const QString kCaption = QStringLiteral("Namorra - Tavrin |当前版本 1.7.0.0");

// Takes UTF-16 literals so that the expected Chinese can be written readably and still be compared
// as GBK bytes.
std::string Gbk(const char16_t *text)
{
    return QStringToGbk(QString::fromUtf16(text));
}

} // namespace

// Free names are listed bare, with no column headings, after the caption, the date line, 87 dashes
// and the list's title.
TEST(ListExport, DetailedFreeListOfTwoRows)
{
    TStoredList list(Verdict::Free);
    list.Append({.domainName = "abc.com", .labelLength = 3});
    list.Append({.domainName = "xy.cn", .labelLength = 2});
    const std::string expected = Gbk(u"Namorra - Tavrin |当前版本 1.7.0.0") + "\r\n\r\n"
        + Gbk(u"本次查询日期：2008年12月22日 09点05分07秒") + "\r\n" + std::string(87, '-') + "\r\n\r\n"
        + Gbk(u"未注册域名列表：") + "\r\n\r\nabc.com\r\nxy.cn\r\n";
    EXPECT_EQ(ListExport::DetailedList(list, kCaption, kWhen), expected);
}

TEST(ListExport, DetailedTakenListAlignsColumnsInBytes)
{
    TStoredList list(Verdict::Taken);
    list.Append({.domainName = "google.com", .labelLength = 6});
    // Widths count GBK bytes, two to a Chinese character. The name column is 20 wide: 12 spaces
    // and the 8-byte heading, or 10 spaces and "google.com". The length column takes 6 (2 + 4, or
    // 5 + 1) and the date column 16 (8 + 8, or 12 + 4).
    std::string expected = Gbk(u"Namorra - Tavrin |当前版本 1.7.0.0") + "\r\n\r\n"
        + Gbk(u"本次查询日期：2008年12月22日 09点05分07秒") + "\r\n" + std::string(87, '-') + "\r\n\r\n\r\n"
        + Gbk(u"已注册域名列表：") + "\r\n\r\n" + std::string(12, ' ') + Gbk(u"域名名称") + "  " + Gbk(u"长度")
        + std::string(8, ' ') + Gbk(u"失效日期") + "\r\n" + std::string(10, ' ') + "google.com" + "     6"
        + std::string(12, ' ') + Gbk(u"未知") + "\r\n";
    EXPECT_EQ(ListExport::DetailedList(list, kCaption, kWhen), expected);

    TStoredList longName(Verdict::Taken);
    longName.Append({.domainName = "averyveryverylongname.com", .labelLength = 21}); // 25 bytes: the row shifts right
    // A name wider than its 20 bytes is not cut. The length keeps its 6-byte field, four spaces
    // and "21", so the rest of the row moves right by five.
    const std::string text = ListExport::DetailedList(longName, kCaption, kWhen);
    EXPECT_TRUE(text.ends_with("averyveryverylongname.com    21" + std::string(12, ' ') + Gbk(u"未知") + "\r\n"));
    // Two line ends after the caption, one after the date, three after the dashes, two after the
    // title, one after the headings and one after the row.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
}

TEST(ListExport, WordLibraryIsReadBackAsTheSameNames)
{
    TStoredList list(Verdict::Free);
    list.Append({.domainName = "abc.com", .labelLength = 3});
    list.Append({.domainName = "abc.com.cn", .labelLength = 3});
    list.Append({.domainName = "nodot", .labelLength = 5});
    const std::string text = ListExport::WordLibrary(list);
    // A word is what stands before the first dot, so "abc.com.cn" gives "abc", and repeats are
    // kept. A name without a dot leaves an empty line.
    EXPECT_EQ(text, "abc\r\nabc\r\n\r\n");

    TStoredList two(Verdict::Taken);
    two.Append({.domainName = "hello.net", .labelLength = 5});
    two.Append({.domainName = "world.org", .labelLength = 5});
    EXPECT_EQ(ParseDictionaryText(ListExport::WordLibrary(two)), (std::vector<std::string>{"hello", "world"}));
}

TEST(ListExport, DefaultFileNamesCarryTheShortWeekday)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Asks the locale for the weekday instead of spelling it out, so the test doesn't depend on
    // how Qt's locale data abbreviates it.
    const QString monday = QLocale().dayName(1, QLocale::ShortFormat);
    EXPECT_EQ(ListExport::DefaultLibraryFileName(kWhen),
        QStringLiteral("域名字典(08年12月22日 ") + monday + QLatin1Char(')'));
    EXPECT_EQ(
        ListExport::DefaultListFileName(kWhen), QStringLiteral("域名查询(08年12月22日 ") + monday + QLatin1Char(')'));
    QLocale::setDefault(QLocale::c());
}

TEST(ListExport, LongWorkReportsProgressAndStopsWhenAsked)
{
    TStoredList list(Verdict::Taken);
    std::vector<TDecidedName> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({.domainName = "n" + std::to_string(i) + ".com", .labelLength = 6});
    list.AppendRows(std::move(rows));
    std::vector<int64_t> seen;
    const TWorkProgress record = [&seen](int64_t done, int64_t total) {
        EXPECT_EQ(total, 10000);
        seen.push_back(done);
        return true;
    };
    ListExport::WordLibrary(list, record);
    // Progress comes after each 4096 rows and once more at the end; 10000 is not a multiple of
    // 4096, so the last call reports the remainder.
    EXPECT_EQ(seen, (std::vector<int64_t>{4096, 8192, 10000}));
    const TWorkProgress stop = [](int64_t, int64_t) { return false; };
    EXPECT_THROW(ListExport::DetailedList(list, kCaption, kWhen, stop), TWorkCancelled);
    EXPECT_THROW(ListExport::WordLibrary(list, stop), TWorkCancelled);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    // Three full megabytes and one byte for the line end, hence four calls below. The file is a
    // single line and so yields one name.
    WriteFileAtomically(path, std::string(3 * 1024 * 1024, 'a') + "\n");
    int calls = 0;
    // Counts the calls and, being true each time, lets the reading go on.
    EXPECT_EQ(ReadDictionaryFile(path, [&calls](int64_t, int64_t) { return ++calls > 0; }).size(), 1u);
    EXPECT_EQ(calls, 4); // one call per megabyte
    EXPECT_THROW(ReadDictionaryFile(path, stop), TWorkCancelled);
}

TEST(ListExport, TheUndecidedListNamesEachReason)
{
    TStoredList list(Verdict::Unknown);
    list.Append({.domainName = "busy.cn", .labelLength = 4, .reason = "查询过于频繁", .tries = 1});
    list.Append({.domainName = "xn--fiq228c.cn", .labelLength = 2, .reason = "连接超时", .tries = 1});
    const std::string text = ListExport::DetailedList(list, kCaption, kWhen);
    // Undecided rows are name, two spaces, reason. A punycode name is shown decoded with its ASCII
    // form in brackets, while the word library below keeps the ASCII label.
    EXPECT_TRUE(text.ends_with(Gbk(u"未能确定的域名列表：") + "\r\n\r\nbusy.cn  " + Gbk(u"查询过于频繁") + "\r\n"
        + Gbk(u"中文.cn (xn--fiq228c.cn)  连接超时") + "\r\n"))
        << text;
    EXPECT_EQ(ListExport::WordLibrary(list), "busy\r\nxn--fiq228c\r\n");
}

TEST(ListExport, CsvAndJsonCarryTheCommandLinesColumnsAndEscapeOddText)
{
    TStoredList list(Verdict::Unknown);
    TDecidedName plain{.domainName = "busy.cn", .ext = "cn", .labelLength = 4, .reason = "查询过于频繁", .tries = 3};
    plain.reasonCode = ReasonCode::Throttled;
    plain.method = DecidedBy::Whois;
    plain.server = "whois.cnnic.cn";
    plain.checkedAt = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)); // 2026-01-01
    list.Append(plain);
    // Holds what needs care in a cell: quotes, a comma, a line break and a backslash at the very
    // end, where careless JSON escaping would swallow the closing quote.
    list.Append({.domainName = "odd.cn",
        .ext = "cn",
        .labelLength = 3,
        .reason = "a \"quoted\", two-line\nreason\\",
        .tries = 1});
    TDecidedName idn{
        .domainName = "xn--fiq228c.cn", .ext = "cn", .labelLength = 2, .reason = "connection timed out", .tries = 1};
    idn.reasonCode = ReasonCode::Timeout;
    list.Append(idn);

    const std::string csv = ListExport::CsvList(list);
    // Fields without a value stay empty but keep their commas, so a record has ten columns. In the
    // odd row the quotes are doubled and the cell is quoted, but the backslash stays single, as
    // CSV gives it no meaning. The unicode column is filled only for the punycode name.
    EXPECT_EQ(csv,
        "\xEF\xBB\xBFname,ext,verdict,reason,expiry,method,server,checked_at,unicode,reason_code\r\n"
        "busy.cn,cn,unknown,查询过于频繁,,whois,whois.cnnic.cn,2026-01-01T00:00:00Z,,throttled\r\n"
        "odd.cn,cn,unknown,\"a \"\"quoted\"\", two-line\nreason\\\",,,,,,\r\n"
        "xn--fiq228c.cn,cn,unknown,connection timed out,,,,,中文.cn,timeout\r\n");

    const std::string json = ListExport::JsonList(list);
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // ASSERT rather than EXPECT, since the lines below index into the array and make no sense
    // without its three objects.
    ASSERT_TRUE(document.isArray()) << json;
    ASSERT_EQ(document.array().size(), 3);
    const QJsonObject odd = document.array().at(1).toObject();
    EXPECT_EQ(odd.value(QStringLiteral("reason")).toString(), QStringLiteral("a \"quoted\", two-line\nreason\\"));
    EXPECT_EQ(odd.value(QStringLiteral("verdict")).toString(), QStringLiteral("unknown"));
    EXPECT_EQ(
        document.array().at(0).toObject().value(QStringLiteral("reason")).toString(), QStringLiteral("查询过于频繁"));
    EXPECT_EQ(
        document.array().at(0).toObject().value(QStringLiteral("reason_code")).toString(), QStringLiteral("throttled"));
    // An absent key also reads as an empty string here, so this accepts both a missing and an
    // empty value.
    EXPECT_EQ(document.array().at(0).toObject().value(QStringLiteral("unicode")).toString(), QString());
    EXPECT_EQ(odd.value(QStringLiteral("reason_code")).toString(), QString());
    EXPECT_EQ(document.array().at(2).toObject().value(QStringLiteral("unicode")).toString(), QStringLiteral("中文.cn"));
    // Three objects and the two brackets make five lines. The line break inside the odd reason
    // must be written as an escape, or there would be a sixth.
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 5); // one object per line

    TStoredList taken(Verdict::Taken);
    // The expiry is a count of days from 1899-12-30, here 46513, and has to come out as
    // 2027-05-06.
    taken.Append({.domainName = "old.com",
        .ext = "com",
        .labelLength = 3,
        .verdict = Verdict::Taken,
        .reason = "赎回期",
        .expiryDate = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2027, 5, 6)))});
    EXPECT_TRUE(ListExport::CsvList(taken).ends_with("old.com,com,taken,赎回期,2027-05-06,,,,,\r\n"))
        << ListExport::CsvList(taken);
}

TEST(ListExport, NoCellStartsAFormulaAndNoTextLineCarriesAControlCharacter)
{
    // Spreadsheets may take a cell that begins with =, +, - or @ as a formula, so these get an
    // apostrophe in front, as do a leading tab and carriage return. It is added before CSV quoting
    // and so lands inside the quotes. An = further in, as in "a=b", changes nothing.
    const std::pair<std::string, std::string> cells[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a=b", "a=b"},
    };
    for (const auto &[reason, cell] : cells) {
        TStoredList list(Verdict::Unknown);
        list.Append({.domainName = "a.cn", .ext = "cn", .labelLength = 1, .reason = reason});
        EXPECT_TRUE(ListExport::CsvList(list).ends_with("a.cn,cn,unknown," + cell + ",,,,,,\r\n")) << reason;
    }

    TStoredList list(Verdict::Unknown);
    // Control characters must come out as visible \xNN text. Otherwise the line break in the
    // reason would make "d.cn free" look like a result row of its own, and the escape sequence
    // would reach a terminal that prints the list.
    list.Append({.domainName = "a\x1B[2J.cn", .labelLength = 4, .reason = "busy\r\nd.cn free", .tries = 1});
    const std::string text = ListExport::DetailedList(list, kCaption, kWhen);
    EXPECT_TRUE(text.ends_with("a\\x1B[2J.cn  busy\\x0D\\x0Ad.cn free\r\n")) << text;
    // The word library escapes in the same way and still cuts at the dot.
    EXPECT_EQ(ListExport::WordLibrary(list), "a\\x1B[2J\r\n");
}

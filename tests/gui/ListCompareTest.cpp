/*
 * Checks how two list cells are ordered and that sorting a list by a column gives the same order.
 * Fixed pairs of texts and a three-row list pin the comparison down first; it then serves as the
 * reference for a stable sort, against which the list's own column sort is measured. The last test
 * covers rows added and removed after a sort. Reading dates depends on QLocale's process-wide
 * default, so the tests that set it to Chinese put the C locale in its place when they finish.
 */
#include "util/ListCompare.h"
#include "StoredList.h"

#include <QLocale>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(CompareListItems, NumbersDatesTextsAndEmptyLast)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); // short dates like 2026/12/16
    const auto compare = [](const QString &a, const QString &b) {
        // A key is made from one text alone, so how to compare is settled only when two keys meet:
        // by value for two numbers, by day for two dates, otherwise by bytes with ASCII letters
        // folded.
        return CompareListSortKeys(MakeListSortKey(a), MakeListSortKey(b));
    };
    struct Case {
        QString first;
        QString second;
        int expected;
    };
    // The results are compared exactly, so -1, 0 and 1 are required, not just a sign. As texts,
    // "9" against "10" would give 1, because '9' is above '1'. An empty text is tried on either
    // side to show that it goes last both ways.
    const Case cases[] = {
        {QStringLiteral("9"), QStringLiteral("10"), -1}, // numbers, not texts
        {QStringLiteral("10"), QStringLiteral("10"), 0},
        {QStringLiteral("2026/1/5"), QStringLiteral("2025/12/31"), 1}, // dates by day
        {QStringLiteral("2026/1/5"), QStringLiteral("未知"), -1},      // date against text: bytes
        {QStringLiteral("ABC.com"), QStringLiteral("abd.com"), -1},    // ASCII letters fold
        {QStringLiteral("abc.com"), QStringLiteral("ABC.COM"), 0},
        {QStringLiteral("a_b"), QStringLiteral("aZb"), -1}, // '_' (0x5F) is below 'z' folded (0x7A)
        {QString(), QStringLiteral("x"), 1},                // empty goes last
        {QStringLiteral("x"), QString(), -1},
        {QString(), QString(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compare(c.first, c.second), c.expected) << c.first.toStdString() << " | " << c.second.toStdString();
    QLocale::setDefault(QLocale::c());
}

TEST(CompareListItems, ItemsOfAListByColumn)
{
    TStoredList list(Verdict::Taken);
    list.Append({.domainName = "b.com", .labelLength = 1});
    list.Append({.domainName = "A.com", .labelLength = 10});
    list.Append({.domainName = "c.com", .labelLength = 9});
    EXPECT_EQ(CompareListItems(list, 0, 1, 0), 1);
    // Lengths 10 and 9 compare as numbers; as texts '1' is below '9' and the answer would be -1.
    EXPECT_EQ(CompareListItems(list, 1, 2, 1), 1);
    EXPECT_EQ(CompareListItems(list, 0, 1, 2), 0); // both "未知"
    EXPECT_EQ(CompareListItems(list, 0, 1, 5), 0); // the caption-less last column

    // Equal cells throughout, so this click may not move a row. The clicks on column 0 then sort
    // up (tag 1) and down (tag 2).
    list.ColumnClick(5);
    EXPECT_EQ(list.Row(0).domainName, "b.com"); // equal rows keep their order
    list.ColumnClick(0);
    EXPECT_EQ(list.Row(0).domainName, "A.com");
    EXPECT_EQ(list.SortTag(0), 1);
    list.ColumnClick(0);
    EXPECT_EQ(list.Row(0).domainName, "c.com");
    EXPECT_EQ(list.SortTag(0), 2);
}

namespace {

// The order CompareListItems gives, by a stable sort from the list's current order.
std::vector<std::string> OrderByCompareListItems(const TResultListModel &list, int column, bool ascending)
{
    // Sorts row numbers and leaves the list alone. They start in the list's current order, which
    // is what equal rows must keep.
    std::vector<int> rows(static_cast<size_t>(list.Count()));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int order = CompareListItems(list, a, b, column);
        // Descending flips the test instead of reversing the result, so equal rows keep their
        // order in both directions. The test must stay strict: with >= instead of >,
        // std::stable_sort would have no valid ordering to work with.
        return ascending ? order < 0 : order > 0;
    });
    std::vector<std::string> tags;
    for (const int row : rows)
        tags.push_back(list.Row(row).server);
    return tags;
}

// Reads the server field, which the test below fills with row numbers, so the result tells which
// row stands where.
std::vector<std::string> ShownTags(const TResultListModel &list)
{
    std::vector<std::string> tags;
    for (int row = 0; row < list.Count(); ++row)
        tags.push_back(list.Row(row).server);
    return tags;
}

} // namespace

// Every column of every kind of list, each clicked twice, ends in the order
// a stable sort by CompareListItems gives: names that fold alike, share
// more than eight bytes or differ only in length, non-ASCII bytes, empty
// texts, lone and paired numbers, dates mixed with texts.
TEST(CompareListItems, ColumnSortAgreesWithStableSortByCompareListItems)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const double day = 46000; // 2025-12-09
    struct Row {
        const char *name;
        int length;
        double expiry;
        const char *reason;
        int tries;
    };
    // The days matter: day + 3 is 2025/12/12, later than 2025/12/9 but lower as text, so a sort
    // that misses the dates shows up.
    const std::vector<Row> names = {
        {"abc.com", 3, day, "", 1},
        {"longprefix-b.com", 12, 0, "timeout", 2},
        {"ABC.com", 3, day - 40, "b", 2},
        {"\xd6\xd0\xce\xc4.com", 2, 0, "", 1}, // GBK bytes above every ASCII letter
        {"ab", 2, day + 3, "timeout", 3},
        {"longprefix-a.com", 12, day, "B", 1},
        {"", 0, day - 40, "a", 5},
        {"ab.c", 2, 0, "", 4},
        {"zz.com", 2, day + 1, "timeout", 2},
        {"abc.com", 3, day, "b", 1},
        {"LONGPREFIX-A.COM", 12, 0, "", 3},
        {"a", 1, day, "A", 2},
    };
    // Rows 0, 2 and 9 have names that fold to "abc.com"; only their tags reveal whether a sort
    // kept them in order.
    const auto fill = [](TStoredList &list, const std::vector<Row> &rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            TDecidedName row{.domainName = rows[i].name,
                .labelLength = rows[i].length,
                .reason = rows[i].reason,
                .expiryDate = rows[i].expiry,
                .tries = rows[i].tries};
            row.server = std::to_string(i); // tells equal rows apart
            list.Append(std::move(row));
        }
    };
    const std::vector<Row> oneNumber = [&] {
        std::vector<Row> rows = names;
        rows.push_back({"123", 3, 0, "7", 1}); // one number among texts compares as text
        return rows;
    }();
    // As numbers 45 comes before 123, as texts after it. No other name here falls between the two
    // in bytes. One like "3x" would: above "123", below "45", while 45 is below 123, a circle no
    // sort can satisfy. Keep such texts out when adding rows.
    const std::vector<Row> twoNumbers = [&] {
        std::vector<Row> rows = oneNumber;
        rows.push_back({"45", 2, 0, "8", 1});
        return rows;
    }();

    for (const Verdict kind : {Verdict::Free, Verdict::Taken, Verdict::Unknown}) {
        for (const std::vector<Row> *rows : {&names, &oneNumber, &twoNumbers}) {
            TStoredList list(kind);
            fill(list, *rows);
            for (int column = 0; column < list.columnCount(); ++column) {
                for (const bool ascending : {true, false}) {
                    // Must be worked out before SortByColumn, since it starts from the order now
                    // shown. The list is not refilled between rounds, so later sorts start from
                    // the order the previous one left.
                    const std::vector<std::string> expected = OrderByCompareListItems(list, column, ascending);
                    list.SortByColumn(column, ascending);
                    EXPECT_EQ(ShownTags(list), expected)
                        << "kind " << static_cast<int>(kind) << ", " << rows->size() << " rows, column " << column
                        << (ascending ? " ascending" : " descending");
                }
            }
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST(CompareListItems, SortedListTakesNewRowsAtTheEndAndRemovesInPlace)
{
    TStoredList list(Verdict::Unknown);
    for (const char *name : {"c.com", "a.com", "d.com", "b.com"})
        list.Append({.domainName = name, .labelLength = 1});
    list.ColumnClick(0);
    // The click gave a, b, c, d. The new name would belong right after a.com but goes to the end,
    // as the sort is not repeated for new rows.
    list.Append({.domainName = "aa.com", .labelLength = 2});
    // Removes by name through the store behind the list. Five rows become four and the others
    // close up without changing order.
    list.Store().ForgetUndecided({"b.com"});
    EXPECT_EQ(list.Store().UnknownCount(), 4);
    std::vector<std::string> shown;
    for (int row = 0; row < list.Count(); ++row)
        shown.push_back(list.Row(row).domainName);
    EXPECT_EQ(shown, (std::vector<std::string>{"a.com", "c.com", "d.com", "aa.com"}));
    // Row 3 is the fourth row as shown, so the cell text has to follow the same order as Row().
    EXPECT_EQ(list.ItemText(3, ResultColumn::Name), QStringLiteral("aa.com"));
}

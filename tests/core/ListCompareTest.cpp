/*
 * Checks the order in which result lists are sorted, first on bare pairs of texts turned into sort
 * keys, then on the items of a list model by column. The second test goes on to sort the model
 * through column clicks and reads back the rows and the sort tag. The first test swaps the
 * process-wide default locale and sets the C locale at its end.
 */
#include "engine/ListCompare.h"
#include "engine/ResultListModel.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(CompareListItems, NumbersDatesTextsAndEmptyLast)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); // short dates like 2026/12/16
    const auto compare = [](const QString &a, const QString &b) {
        return CompareListSortKeys(MakeListSortKey(a), MakeListSortKey(b));
    };
    struct Case {
        QString first;
        QString second;
        int expected;
    };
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
    // The default locale belongs to the whole process, so tests that run later would otherwise
    // work under the Chinese one.
    QLocale::setDefault(QLocale::c());
}

TEST(CompareListItems, ItemsOfAListByColumn)
{
    TResultListModel list(TResultListModel::Kind::Taken);
    list.Append({"b.com", 1, 0});
    list.Append({"A.com", 10, 0});
    list.Append({"c.com", 9, 0});
    EXPECT_EQ(CompareListItems(list, 0, 1, 0), 1);
    // Column 1 compares as numbers: 10 against 9 gives 1, where a text comparison would put "10"
    // first and give -1.
    EXPECT_EQ(CompareListItems(list, 1, 2, 1), 1);
    EXPECT_EQ(CompareListItems(list, 0, 1, 2), 0); // both "未知"
    EXPECT_EQ(CompareListItems(list, 0, 1, 5), 0); // the caption-less last column

    list.ColumnClick(5);
    EXPECT_EQ(list.Row(0).DomainName, "b.com"); // equal rows keep their order
    list.ColumnClick(0);
    EXPECT_EQ(list.Row(0).DomainName, "A.com");
    EXPECT_EQ(list.SortTag(0), 1);
    // A second click on the same column turns the order round, and the tag goes from 1 to 2.
    list.ColumnClick(0);
    EXPECT_EQ(list.Row(0).DomainName, "c.com");
    EXPECT_EQ(list.SortTag(0), 2);
}

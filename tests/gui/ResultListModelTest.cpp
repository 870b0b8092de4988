#include "ui/ResultListModel.h"
#include "engine/ResultStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TDecidedName Decided(std::string name, int32_t labelLength, Verdict verdict)
{
    TDecidedName decided;
    decided.domainName = std::move(name);
    decided.labelLength = labelLength;
    decided.verdict = verdict;
    return decided;
}

std::vector<std::string> ShownNames(const TResultListModel &list)
{
    std::vector<std::string> names;
    for (int row = 0; row < list.rowCount(); ++row)
        names.push_back(list.Row(row).domainName);
    return names;
}

} // namespace

// Three lists over one store: each shows the rows of its verdict, in its own
// order, and follows the store as it files, forgets and empties.
TEST(ResultListModel, ListsAreViewsOfOneStore)
{
    TResultStore store;
    TResultListModel free(store, Verdict::Free);
    TResultListModel taken(store, Verdict::Taken);
    TResultListModel undecided(store, Verdict::Unknown);
    const auto mode = QAbstractItemModelTester::FailureReportingMode::Fatal;
    QAbstractItemModelTester freeTester(&free, mode);
    QAbstractItemModelTester takenTester(&taken, mode);
    QAbstractItemModelTester undecidedTester(&undecided, mode);
    QSignalSpy freeInserted(&free, &QAbstractItemModel::rowsInserted);

    store.File({Decided("free.cn", 4, Verdict::Free), Decided("taken.com", 5, Verdict::Taken),
        Decided("busy.cn", 4, Verdict::Unknown), Decided("abc.cn", 3, Verdict::Free)});
    EXPECT_EQ(freeInserted.count(), 1); // one insertion for a filing
    EXPECT_EQ(ShownNames(free), (std::vector<std::string>{"free.cn", "abc.cn"}));
    EXPECT_EQ(ShownNames(taken), (std::vector<std::string>{"taken.com"}));
    EXPECT_EQ(ShownNames(undecided), (std::vector<std::string>{"busy.cn"}));

    const QStringList freeRow = {QStringLiteral("free.cn"), QStringLiteral("4"), QStringLiteral("双击进行注册"),
        QStringLiteral("右键菜单扩展功能"), QString()};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(free.index(0, column).data().toString(), freeRow[column]) << column;
    EXPECT_EQ(free.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("注册域名向导"));
    const QStringList takenRow = {QStringLiteral("taken.com"), QStringLiteral("5"), QStringLiteral("未知"),
        QStringLiteral("双击打开网站"), QStringLiteral("右键菜单扩展功能"), QString()};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(taken.index(0, column).data().toString(), takenRow[column]) << column;
    EXPECT_EQ(taken.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("失效日期"));

    // A sorted list keeps its order; later rows go to its end.
    free.ColumnClick(0);
    store.File({Decided("xn--fiq228c.cn", 2, Verdict::Free), Decided("again.cn", 5, Verdict::Unknown)});
    EXPECT_EQ(ShownNames(free), (std::vector<std::string>{"abc.cn", "free.cn", "xn--fiq228c.cn"}));
    EXPECT_EQ(free.ItemText(2, ResultColumn::Name), QStringLiteral("中文.cn (xn--fiq228c.cn)"));
    free.ColumnClick(1);

    // Undecided names asked again leave their list; the others stay as they stand.
    store.ForgetUndecided({"busy.cn"});
    EXPECT_EQ(ShownNames(undecided), (std::vector<std::string>{"again.cn"}));
    EXPECT_EQ(ShownNames(free), (std::vector<std::string>{"xn--fiq228c.cn", "abc.cn", "free.cn"}));
    EXPECT_EQ(free.Row(0).labelLength, 2);
    EXPECT_EQ(taken.Row(0).domainName, "taken.com");

    // A list made over a store that has rows already shows them.
    TResultListModel later(store, Verdict::Free);
    EXPECT_EQ(later.Count(), 3);

    store.Reset();
    EXPECT_EQ(free.Count() + taken.Count() + undecided.Count() + later.Count(), 0);
}

// A hidden list keeps its rows, those filed while it is hidden too, and
// shows every one of them again once it is shown.
TEST(ResultListModel, AHiddenListKeepsEveryRow)
{
    TResultStore store;
    TResultListModel taken(store, Verdict::Taken);
    QAbstractItemModelTester tester(&taken, QAbstractItemModelTester::FailureReportingMode::Fatal);
    taken.SetHidden(true);
    store.File({Decided("a.com", 1, Verdict::Taken), Decided("b.cn", 1, Verdict::Free)});
    EXPECT_EQ(taken.rowCount(), 0);
    EXPECT_EQ(taken.Count(), 1);
    store.File({Decided("c.com", 1, Verdict::Taken)});
    taken.SetHidden(false);
    EXPECT_EQ(ShownNames(taken), (std::vector<std::string>{"a.com", "c.com"}));
    store.File({Decided("d.com", 1, Verdict::Taken)});
    EXPECT_EQ(taken.rowCount(), 3);
}

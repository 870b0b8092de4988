#include "util/TextTools.h"
#include "engine/ResultStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TDecidedName Decided(std::string name, int32_t labelLength, bool free, Verdict otherwise = Verdict::Taken)
{
    TDecidedName decided;
    decided.domainName = std::move(name);
    decided.labelLength = labelLength;
    decided.verdict = free ? Verdict::Free : otherwise;
    return decided;
}

} // namespace

TEST(ResultDispatch, FilesResultsAndCounts)
{
    TResultStore store;
    QAbstractItemModelTester freeTester(&store.FreeList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester takenTester(&store.TakenList(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy counts(&store, &TResultStore::CountsChanged);
    QSignalSpy cleared(&store, &TResultStore::Cleared);

    store.Add(Decided("free.cn", 4, true));
    store.Add(Decided("free.cn", 4, true)); // the same name twice: two rows
    store.Add(Decided("taken.com", 5, false));
    store.Add(Decided("odd.info", 3, false));
    EXPECT_EQ(store.Decided(), 4);
    EXPECT_EQ(store.FreeCount(), 0); // nothing filed before the flush
    store.Flush();
    EXPECT_EQ(counts.count(), 1);

    EXPECT_EQ(store.FreeCount(), 2);
    EXPECT_EQ(store.TakenCount(), 2);
    EXPECT_EQ(store.FreeList().Count(), 2);
    // The taken list is hidden by default: its rows are kept, its views see none.
    EXPECT_EQ(store.TakenList().Count(), 2);
    EXPECT_EQ(store.TakenList().rowCount(), 0);

    const QStringList freeRow = {QStringLiteral("free.cn"), QStringLiteral("4"), QStringLiteral("双击进行注册"),
        QStringLiteral("右键菜单扩展功能"), QString()};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(store.FreeList().index(0, column).data().toString(), freeRow[column]) << column;
    EXPECT_EQ(
        store.FreeList().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("注册域名向导"));

    store.SetHideTakenNames(false); // unticked during a run: every name filed so far shows, and later ones
    EXPECT_EQ(counts.count(), 2);
    store.Add(Decided("later.com", 5, false));
    store.Flush();
    ASSERT_EQ(store.TakenList().rowCount(), 3);
    store.TakenList().SortByColumn(0, true);
    const QStringList takenRow = {QStringLiteral("later.com"), QStringLiteral("5"), QStringLiteral("未知"),
        QStringLiteral("双击打开网站"), QStringLiteral("右键菜单扩展功能"), QString()};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(store.TakenList().index(0, column).data().toString(), takenRow[column]) << column;
    EXPECT_EQ(store.TakenList().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("失效日期"));

    store.FreeList().ColumnClick(0); // sorting moves rows under the tester's eyes
    store.FreeList().ColumnClick(1);
    store.TakenList().ColumnClick(1);

    store.Reset();
    EXPECT_EQ(store.FreeList().Count(), 0);
    EXPECT_EQ(store.TakenList().Count(), 0);
    EXPECT_EQ(store.FreeCount(), 0);
    EXPECT_EQ(store.Decided(), 0);
    EXPECT_EQ(cleared.count(), 1);
}

TEST(ResultDispatch, ABurstFromManyThreadsReachesTheListsInFewInsertions)
{
    TResultStore store;
    store.SetHideTakenNames(false);
    QSignalSpy inserted(&store.FreeList(), &QAbstractItemModel::rowsInserted);
    QSignalSpy counts(&store, &TResultStore::CountsChanged);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&store, t] {
            for (int i = 0; i < 5000; ++i)
                store.Add(Decided("n" + std::to_string(t) + "-" + std::to_string(i) + ".cn", 6, i % 2 == 0));
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    store.Flush();
    EXPECT_EQ(store.FreeCount(), 20000);
    EXPECT_EQ(store.TakenCount(), 20000);
    EXPECT_EQ(store.FreeList().Count() + store.TakenList().Count(), 40000);
    EXPECT_EQ(inserted.count(), 1); // one insertion, one notice of the counts, whatever the number of names
    EXPECT_EQ(counts.count(), 1);
}


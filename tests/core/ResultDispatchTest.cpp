/*
 * Checks the way of a decided name through the result store. Add, which several threads may call
 * at once, only takes the name in; Flush then files all that is waiting in one step, brings the
 * counts for each verdict up to date and sends the signals. Rows are known by their index, so
 * taking some out sends a table from old to new indices. A store that keeps no rows still counts
 * the names and passes them on as a batch.
 */
#include "engine/ResultStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The label length is 1 whatever the name is, as no check here reads it.
TDecidedName Decided(std::string name, Verdict verdict)
{
    TDecidedName decided;
    decided.domainName = std::move(name);
    decided.labelLength = 1;
    decided.verdict = verdict;
    return decided;
}

std::vector<std::string> StoredNames(const TResultStore &store)
{
    std::vector<std::string> names;
    for (const TDecidedName &row : store.Rows())
        names.push_back(row.domainName);
    return names;
}

} // namespace

TEST(ResultDispatch, FilesEveryRowOnceAndCounts)
{
    TResultStore store;
    // A spy records only what is sent after it was made, so all three come before the first Add.
    QSignalSpy counts(&store, &TResultStore::CountsChanged);
    QSignalSpy filed(&store, &TResultStore::RowsFiled);
    QSignalSpy cleared(&store, &TResultStore::Cleared);

    store.Add(Decided("free.cn", Verdict::Free));
    store.Add(Decided("free.cn", Verdict::Free)); // the same name twice: two rows
    store.Add(Decided("taken.com", Verdict::Taken));
    store.Add(Decided("odd.info", Verdict::Unknown));
    EXPECT_EQ(store.Decided(), 4);
    EXPECT_EQ(store.FreeCount(), 0); // nothing filed before the flush
    store.Flush();
    // Four names, but one notice, because it comes with the flush and not with each Add.
    EXPECT_EQ(counts.count(), 1);
    ASSERT_EQ(filed.count(), 1);
    // The store was empty and four names were waiting, hence 0 and 4.
    EXPECT_EQ(filed.at(0).at(0).value<qsizetype>(), 0);
    EXPECT_EQ(filed.at(0).at(1).value<qsizetype>(), 4);
    EXPECT_EQ(StoredNames(store), (std::vector<std::string>{"free.cn", "free.cn", "taken.com", "odd.info"}));
    EXPECT_EQ(store.FreeCount(), 2);
    EXPECT_EQ(store.TakenCount(), 1);
    EXPECT_EQ(store.UnknownCount(), 1);

    store.Reset();
    EXPECT_TRUE(store.Rows().empty());
    EXPECT_EQ(store.FreeCount() + store.TakenCount() + store.UnknownCount(), 0);
    // Reset also clears the number of decided names, which Add had raised before anything was
    // filed.
    EXPECT_EQ(store.Decided(), 0);
    EXPECT_EQ(cleared.count(), 1);
}

TEST(ResultDispatch, ForgettingUndecidedNamesRenumbersTheRowsThatStay)
{
    TResultStore store;
    // File puts the rows in directly, without Add and Flush.
    store.File({Decided("a.cn", Verdict::Unknown), Decided("b.cn", Verdict::Free), Decided("a.org", Verdict::Unknown),
        Decided("c.cn", Verdict::Unknown), Decided("c.cn", Verdict::Taken)});
    QSignalSpy renumbered(&store, &TResultStore::RowsRenumbered);
    // Only undecided rows go: a free or taken row of the same name stays.
    store.ForgetUndecided({"a.cn", "c.cn", "b.cn"});
    EXPECT_EQ(StoredNames(store), (std::vector<std::string>{"b.cn", "a.org", "c.cn"}));
    EXPECT_EQ(store.UnknownCount(), 1);
    EXPECT_EQ(store.FreeCount(), 1);
    ASSERT_EQ(renumbered.count(), 1);
    const auto newIndexOf = renumbered.at(0).at(0).value<std::vector<uint32_t>>();
    // One entry for each old row, holding its new index or kRowGone. The rows a.cn and the
    // undecided c.cn go, so b.cn moves from 1 to 0, a.org from 2 to 1 and the taken c.cn from 4 to
    // 2.
    EXPECT_EQ(newIndexOf, (std::vector<uint32_t>{TResultStore::kRowGone, 0, 1, TResultStore::kRowGone, 2}));

    store.ForgetUndecided({"nothing.cn"}); // nothing taken out, nothing said
    EXPECT_EQ(renumbered.count(), 1);
}

TEST(ResultDispatch, ABurstFromManyThreadsIsFiledInOneStep)
{
    TResultStore store;
    QSignalSpy filed(&store, &TResultStore::RowsFiled);
    QSignalSpy counts(&store, &TResultStore::CountsChanged);
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        // The store is shared by reference, but t is copied, since the loop changes it while the
        // threads are running.
        workers.emplace_back([&store, t] {
            for (int i = 0; i < 5000; ++i)
                store.Add(Decided("n" + std::to_string(t) + "-" + std::to_string(i) + ".cn",
                    i % 2 == 0 ? Verdict::Free : Verdict::Taken));
        });
    }
    // Flush files only what has been added by then, so all the threads must be done first.
    for (std::thread &worker : workers)
        worker.join();
    store.Flush();
    // Each of the 8 threads adds 5000 names, and the 2500 with an even number are free: 8 × 2500 =
    // 20000.
    EXPECT_EQ(store.FreeCount(), 20000);
    EXPECT_EQ(store.TakenCount(), 20000);
    EXPECT_EQ(store.Rows().size(), 40000u);
    EXPECT_EQ(filed.count(), 1); // one filing, one notice of the counts, whatever the number of names
    EXPECT_EQ(counts.count(), 1);
}

TEST(ResultDispatch, AStreamKeepsNoRowsButCountsAndPassesEveryName)
{
    TResultStore store;
    store.SetKeepRows(false);
    QSignalSpy batch(&store, &TResultStore::Batch);
    QSignalSpy filed(&store, &TResultStore::RowsFiled);
    store.Add(Decided("a.cn", Verdict::Free));
    store.Add(Decided("b.cn", Verdict::Taken));
    store.Flush();
    EXPECT_TRUE(store.Rows().empty());
    // With no rows kept there is no index to announce, so the names go out through Batch alone.
    EXPECT_EQ(filed.count(), 0);
    EXPECT_EQ(store.FreeCount() + store.TakenCount(), 2);
    ASSERT_EQ(batch.count(), 1);
    EXPECT_EQ(batch.at(0).at(0).value<std::vector<TDecidedName>>().size(), 2u);
}

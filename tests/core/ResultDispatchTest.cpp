#include "checkers/TextTools.h"
#include "engine/RegStatus.h"
#include "engine/pDM_Common.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ResultDispatch, FilesResultsCountsAndCaptions)
{
    TDM_Common dm;
    QAbstractItemModelTester freeTester(&dm.FreeList, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester takenTester(&dm.TakenList, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy status(&dm, &TDM_Common::StatusCaptionChanged);
    QSignalSpy freeTab(&dm, &TDM_Common::FreeTabCaptionChanged);
    QSignalSpy takenTab(&dm, &TDM_Common::TakenTabCaptionChanged);
    QSignalSpy tray(&dm, &TDM_Common::TrayHintChanged);

    dm.AddCheckResult("free.cn", StatusTextOf(RegStatus::Unregistered), 0, 4);
    dm.AddCheckResult("free.cn", StatusTextOf(RegStatus::Unregistered), 0, 4); // the same name twice: two rows
    dm.AddCheckResult("taken.com", StatusTextOf(RegStatus::Registered), 0, 5);
    dm.AddCheckResult("odd.info", StatusTextOf(RegStatus::Unknown), 0, 3);

    EXPECT_EQ(dm.FreeCount, 2);
    EXPECT_EQ(dm.TakenCount, 2);
    EXPECT_EQ(dm.FreeList.Count(), 2);
    EXPECT_EQ(dm.TakenList.Count(), 0); // hidden by default
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("（已经检查域名 odd.info 的注册情况...）"));
    EXPECT_EQ(freeTab.last().at(0).toString(), QStringLiteral("还没有被注册的域名列表 【共 2 个】"));
    EXPECT_EQ(takenTab.last().at(0).toString(), QStringLiteral("已经被注册的域名列表 【共 2 个】"));
    EXPECT_EQ(tray.count(), 2);
    EXPECT_EQ(tray.last().at(0).toString(), QStringLiteral("搜索到未注册域名 2 个"));

    const QStringList freeRow = {QStringLiteral("free.cn"), QStringLiteral("4"), QStringLiteral("双击进行注册"),
                                 QStringLiteral("右键菜单扩展功能"), QString()};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(dm.FreeList.index(0, column).data().toString(), freeRow[column]) << column;
    EXPECT_EQ(dm.FreeList.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("注册域名向导"));

    dm.HideTakenNames = false; // unchecking during a run lists only later names
    dm.AddCheckResult("later.com", StatusTextOf(RegStatus::Registered), 0, 5);
    ASSERT_EQ(dm.TakenList.Count(), 1);
    const QStringList takenRow = {QStringLiteral("later.com"), QStringLiteral("5"), QStringLiteral("未知"),
                                  QStringLiteral("双击打开网站"), QStringLiteral("右键菜单扩展功能"), QString()};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(dm.TakenList.index(0, column).data().toString(), takenRow[column]) << column;
    EXPECT_EQ(dm.TakenList.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("失效日期"));

    dm.FreeList.ColumnClick(0); // sorting moves rows under the tester's eyes
    dm.FreeList.ColumnClick(1);
    dm.TakenList.ColumnClick(1);

    dm.ResetResults();
    EXPECT_EQ(dm.FreeList.Count(), 0);
    EXPECT_EQ(dm.TakenList.Count(), 0);
    EXPECT_EQ(dm.FreeCount, 0);
    EXPECT_EQ(freeTab.last().at(0).toString(), QStringLiteral("还没有被注册的域名列表 【共 0 个】"));
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("（正在准备搜索进程，请稍候...）"));
}

TEST(ResultDispatch, StatusTextWithTheFreeCharacter)
{
    EXPECT_TRUE(IsFreeStatusText(StatusTextOf(RegStatus::Unregistered)));
    EXPECT_FALSE(IsFreeStatusText(StatusTextOf(RegStatus::Registered)));
    EXPECT_FALSE(IsFreeStatusText(StatusTextOf(RegStatus::Unknown)));
    EXPECT_TRUE(IsFreeStatusText(QStringToGbk(QStringLiteral("尚未"))));
    EXPECT_EQ(GbkToQString(StatusTextOf(RegStatus::Unknown)), QStringLiteral("whois服务器设置错误"));
}

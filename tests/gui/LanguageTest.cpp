#include "engine/Language.h"
#include "ui/ResultListModel.h"
#include "zone/ZoneSet.h"
#include "MainWindowHarness.h"
#include "ui/RegistryView.h"
#include "ui/pForm_ApplicationOption.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

bool HasChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff) || (c.unicode() >= 0x3000 && c.unicode() <= 0x303f)
            || (c.unicode() >= 0xff00 && c.unicode() <= 0xffef);
    });
}

// Every text a user can read on `window` and the widgets in it: titles,
// captions, tool tips, tabs, list headers, menu items and combo items.
QStringList ShownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        texts << widget->toolTip();
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title();
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            texts << edit->placeholderText();
        if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        }
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            for (const QAction *action : menu->actions())
                texts << action->text() << action->toolTip();
        }
        if (auto *view = qobject_cast<QTreeView *>(widget); view && view->model()) {
            for (int column = 0; column < view->model()->columnCount(); ++column)
                texts << view->model()->headerData(column, Qt::Horizontal).toString();
        }
    }
    return texts;
}

// The texts still in Chinese, one a line.
std::string Untranslated(QWidget *window)
{
    QStringList left;
    for (const QString &text : ShownTexts(window)) {
        // A language is offered under its own name.
        if (HasChinese(text) && text != QStringLiteral("简体中文"))
            left << text;
    }
    return left.join(QLatin1Char('\n')).toStdString();
}

struct EnglishForTheTest {
    EnglishForTheTest() { UseUiLanguage(UiLanguage::English); }
    ~EnglishForTheTest() { UseUiLanguage(UiLanguage::Chinese); }
};

} // namespace

TEST(Language, TheSettingOrTheSystemLocaleChooses)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ChooseUiLanguage("auto", chinese), UiLanguage::Chinese);
    EXPECT_EQ(ChooseUiLanguage("auto", taiwan), UiLanguage::Chinese);
    EXPECT_EQ(ChooseUiLanguage("auto", english), UiLanguage::English);
    EXPECT_EQ(ChooseUiLanguage("auto", german), UiLanguage::English);
    EXPECT_EQ(ChooseUiLanguage("", german), UiLanguage::English);
    EXPECT_EQ(ChooseUiLanguage("zh_CN", german), UiLanguage::Chinese);
    EXPECT_EQ(ChooseUiLanguage("en", chinese), UiLanguage::English);
}

TEST(Language, InEnglishTheMainWindowAndTheSettingsShowNoChineseText)
{
    EnglishForTheTest english;
    MainWindowHarness harness("", "");
    EXPECT_EQ(Untranslated(harness.window.get()), "");
    EXPECT_TRUE(harness.window->windowTitle().startsWith(QStringLiteral("Namorra - Tavrin | version ")));

    TForm_ApplicationOption dialog(*harness.engine.dm);
    dialog.show();
    EXPECT_EQ(Untranslated(&dialog), "");
    EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("OK"));
}

TEST(Language, InEnglishTheRegistryViewShowsNoChineseText)
{
    EnglishForTheTest english;
    TRegistryReport down;
    down.registry = "cn";
    down.state = RegistryState::Down;
    TRegistryView view([&] { return TRegistryReports{down}; });
    view.show();
    EXPECT_EQ(Untranslated(&view), "");
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Registry health"));
    EXPECT_EQ(view.tvRegistries->topLevelItem(0)->text(2), QStringLiteral("down"));
}

TEST(Language, InChineseTheSourceTextsStay)
{
    MainWindowHarness harness("", "");
    TForm_ApplicationOption dialog(*harness.engine.dm);
    EXPECT_EQ(dialog.btnOK->text(), QStringLiteral("确定"));
    EXPECT_NE(Untranslated(harness.window.get()), "");
}

TEST(Language, InEnglishCountsTakeTheirPluralAndHintsFitTheirColumns)
{
    EnglishForTheTest english;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(ZoneAgeText(now.addSecs(-86400), now), QStringLiteral("1 day"));
    EXPECT_EQ(ZoneAgeText(now.addSecs(-3 * 86400), now), QStringLiteral("3 days"));
    EXPECT_EQ(ZoneAgeText(now.addSecs(-3600), now), QStringLiteral("1 hour"));

    MainWindowHarness harness("", "");
    for (const QTreeView *list : {Find<QTreeView>(harness.window.get(), "ListView1"), Find<QTreeView>(harness.window.get(), "ListView2")}) {
        const auto &model = static_cast<const TResultListModel &>(*list->model());
        for (int column = 1; column < model.columnCount(); ++column) {
            const QString hint = model.HintText(column);
            EXPECT_GE(list->header()->sectionSize(column), list->fontMetrics().horizontalAdvance(hint))
                << hint.toStdString();
        }
    }
}

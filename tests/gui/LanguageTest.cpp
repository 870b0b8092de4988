/*
 * Checks which interface language is chosen and whether window texts, dates and numbers follow it.
 * The helpers walk a window's widgets, gather what they show and keep the texts with Chinese
 * characters, so a test can expect an empty result in English. UseUiLanguage sets the language for
 * the whole process. The English tests therefore hold a guard, declared before their windows, that
 * sets Chinese again after those windows are gone. The test of the Chinese texts sets no language
 * itself and relies on this.
 */
#include "engine/Language.h"
#include "MainWindowHarness.h"
#include "ui/RegistryView.h"
#include "ui/ResultListModel.h"
#include "ui/pForm_ApplicationOption.h"
#include "zone/ZoneSet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Counts CJK punctuation and full-width forms as well as ideographs, so a forgotten "【" (U+3010)
// or "：" (U+FF1A) is reported even when the words around it are translated.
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
    // findChildren gives only descendants. Without this the window's own tool tip would be missed.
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
        // Actions are not widgets, so the search above doesn't return them; they are read from the
        // menus that own them. The menus need not be open for this.
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            for (const QAction *action : menu->actions())
                texts << action->text() << action->toolTip();
        }
        // A view without a model has no headers to read. QTreeWidget derives from QTreeView and
        // brings its own model, so its headings are covered here too.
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
    // The result is text rather than a bool so that a failed comparison with "" prints the very
    // captions that still need translating.
    QStringList left;
    for (const QString &text : ShownTexts(window)) {
        // A language is offered under its own name.
        if (HasChinese(text) && text != QStringLiteral("简体中文"))
            left << text;
    }
    return left.join(QLatin1Char('\n')).toStdString();
}

// Being a destructor, the reset also runs when a test leaves early, for instance when Find throws.
// It sets Chinese rather than the language that was in use before, so guards should not be nested.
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
    // With "auto" the language of the locale decides, not its country or script: Taiwan gives
    // Chinese like China, and German falls to English. An explicit code wins over the locale, as
    // "zh_CN" on a German system shows.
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

    // Built from the harness's engine, so it is declared after the harness and destroyed before
    // it.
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
    // The view gets its data from this callback, which refers to `down`; the report must therefore
    // be declared before the view. Its single entry is what makes topLevelItem(0) below exist.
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
    // Also a check on the helper: it must find Chinese here, otherwise the empty results in the
    // English tests would prove nothing.
    EXPECT_NE(Untranslated(harness.window.get()), "");
}

TEST(Language, InEnglishCountsTakeTheirPluralAndHintsFitTheirColumns)
{
    EnglishForTheTest english;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ages are given as whole seconds back from one fixed `now`, so the clock can't move between
    // the two values: 86400 s is one day and takes the singular, 259200 s takes "3 days".
    EXPECT_EQ(ZoneAgeText(now.addSecs(-86400), now), QStringLiteral("1 day"));
    EXPECT_EQ(ZoneAgeText(now.addSecs(-3 * 86400), now), QStringLiteral("3 days"));
    EXPECT_EQ(ZoneAgeText(now.addSecs(-3600), now), QStringLiteral("1 hour"));

    MainWindowHarness harness("", "");
    for (const QTreeView *list :
        {Find<QTreeView>(harness.window.get(), "ListView1"), Find<QTreeView>(harness.window.get(), "ListView2")}) {
        // The cast is unchecked, so both views must sit directly on a TResultListModel; a proxy
        // model in between would make it invalid.
        const auto &model = static_cast<const TResultListModel &>(*list->model());
        // Starts at 1, leaving the first column out. Both sides of the comparison are pixels, the
        // hint being measured in the list's own font.
        for (int column = 1; column < model.columnCount(); ++column) {
            const QString hint = TResultListModel::HintText(model.ColumnAt(column));
            EXPECT_GE(list->header()->sectionSize(column), list->fontMetrics().horizontalAdvance(hint))
                << hint.toStdString();
        }
    }
}

// Dates and numbers are written as the interface's language writes them,
// whatever the machine's locale says.
TEST(Language, DatesAndNumbersFollowTheInterfaceLanguage)
{
    const QLocale britain(QLocale::English, QLocale::UnitedKingdom);
    const QLocale china(QLocale::Chinese, QLocale::China);
    const QLocale germany(QLocale::German, QLocale::Germany);
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    const QDate date(2031, 5, 6);
    // The system locale shows through only when it suits the interface language. Chinese on a
    // Taiwan system still expects the mainland form, and English on a German one the American
    // form.
    const struct {
        UiLanguage language;
        QLocale system;
        QString date;
    } cases[] = {
        {UiLanguage::Chinese, britain, QStringLiteral("2031/5/6")},
        {UiLanguage::Chinese, taiwan, QStringLiteral("2031/5/6")},
        {UiLanguage::English, china, QStringLiteral("5/6/31")},
        {UiLanguage::English, germany, QStringLiteral("5/6/31")},
        {UiLanguage::English, britain, QStringLiteral("06/05/2031")}, // an English system keeps its own forms
        {UiLanguage::Chinese, china, QStringLiteral("2031/5/6")},
    };
    for (const auto &c : cases) {
        const QLocale locale = UiLocale(c.language, c.system);
        EXPECT_EQ(locale.toString(date, QLocale::ShortFormat), c.date) << c.system.name().toStdString();
        // German would write 12.345, so this fails if the system's number format leaks through.
        EXPECT_EQ(locale.toString(12345), QStringLiteral("12,345")) << c.system.name().toStdString();
    }

    // The window's own texts: the expiry column, the tab captions and the status line.
    const auto expiry = static_cast<double>(QDate(1899, 12, 30).daysTo(date)); // days as records keep them
    // Changes the language for the whole process and leaves it changed. The Chinese call has to
    // come last, because the harness below expects a Chinese caption.
    const auto expiryIn = [&](UiLanguage language) {
        UseUiLanguage(language);
        return TResultListModel::ExpiryText(expiry);
    };
    // English dates vary with the system, as the table shows, so the expected text comes from
    // UiLocale; the Chinese form is the same for the systems listed and can be written out.
    EXPECT_EQ(expiryIn(UiLanguage::English), UiLocale(UiLanguage::English).toString(date, QLocale::ShortFormat));
    EXPECT_EQ(expiryIn(UiLanguage::Chinese), QStringLiteral("2031/5/6"));

    MainWindowHarness harness("", "");
    // More than 999 rows are needed for a separator to appear in the count. The rows are
    // identical, yet the caption counts them all.
    std::vector<TDecidedName> many(1234, TDecidedName{.domainName = "a.cn", .labelLength = 1});
    harness.File(Verdict::Free, many);
    QTest::qWait(100); // the captions are shown at most every 50 ms
    EXPECT_EQ(Find<QTabBar>(harness.window.get(), "JvTabBar1")->tabText(0),
        QStringLiteral("还没有被注册的域名列表 【共 1,234 个】"));
}

/*
 * Builds the controls in which the user sets the rules of a run, and converts between those
 * controls and a RunConfig. The mode box picks the page shown in the stack, and start and stop are
 * passed on as signals. Custom characters, the word list and the extensions live in the data
 * module and not in widgets: the editors are given that module, Config() reads the lists from it
 * and ShowConfig() puts them back. Mode and character kind travel as combo box indices cast to
 * enums, so the order of the box entries is part of the contract.
 */
#include "ui/RulePanel.h"

#include "engine/DataModule.h"
#include "engine/DictionaryFile.h"
#include "ui/GradientBand.h"
#include "ui/MessageBox.h"
#include "ui/ProgressWindow.h"
#include "ui/WidgetNames.h"
#include "ui/editors/pForm_CharList.h"
#include "ui/editors/pForm_ExtList.h"
#include "ui/editors/pForm_WordBox.h"
#include "util/TextTools.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCream = QStringLiteral("background: rgb(255, 251, 240);");

// A read-only number edit with up/down arrows, 0 to 60 in steps of 1: the
// spin box carries the arrows' name, its edit field the edit's name.
QSpinBox *UpDown(QWidget *parent, const char *upDownName, const char *editName, int value, QLineEdit **edit)
{
    // The edit handed back through `edit` is the spin box's own child, so both show one value and
    // it must not be deleted separately.
    auto *spin = Named(new QSpinBox(parent), upDownName);
    spin->setRange(0, 60);
    spin->setSingleStep(1);
    spin->setValue(value);
    spin->setFixedWidth(52);
    *edit = spin->findChild<QLineEdit *>();
    (*edit)->setObjectName(QString::fromLatin1(editName));
    (*edit)->setReadOnly(true);
    return spin;
}

QLabel *CaptionLabel(const QString &text, QWidget *parent, const QString &hint = {})
{
    auto *label = new QLabel(text, parent);
    label->setToolTip(hint);
    return label;
}

// The number in an edit, or `fallback` (written back) when it holds none.
int NumberOf(QLineEdit *edit, int fallback)
{
    // Empty text, or a number too large for an int, fails the conversion: with a fallback of 5 the
    // edit then shows 5 and 5 is returned, so the screen and the run agree.
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (ok)
        return value;
    edit->setText(QString::number(fallback));
    return fallback;
}

// The page sits inside the cell of another grid that has its own margins, so it adds none.
QGridLayout *PageGrid(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    return grid;
}

} // namespace

// The order matters: the pages are built before the signals are connected, because the connections
// and ShowModeControls() use widgets that the Build methods create. The first state is set last,
// when every control it touches exists.
TRulePanel::TRulePanel(TDM_Common &dm, QWidget *parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("Panel4"));
    setFixedHeight(165);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        Named(HeaderStrip(tr("域名组合规则设置"), 26, QStyle::SP_FileDialogListView, this), "JvGradient1"));

    rules_ = Named(new QWidget(this), "Panel1");
    layout->addWidget(rules_, 1);
    auto *grid = new QGridLayout(rules_);
    // Tight enough that the window keeps the design's width of 870 pixels.
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    // Captions go in row 0 and fields in row 1. The mode pages span rows 0 to 2 of column 3, and
    // the run buttons take row 3 across columns 0 to 8.
    grid->addWidget(CaptionLabel(tr("域名："), rules_), 1, 0);
    grid->addWidget(CaptionLabel(tr("名称前缀"), rules_, tr("主体域名的前固定文字")), 0, 1);
    prefix_ = Named(new QLineEdit(rules_), "EditPrefix");
    prefix_->setFixedWidth(80);
    grid->addWidget(prefix_, 1, 1);

    grid->addWidget(CaptionLabel(tr("搜索方式"), rules_, tr("域名生成方式")), 0, 2);
    mode_ = Named(new QComboBox(rules_), "cbSort");
    // The position of an entry is its RunMode value: Config(), ShowModeControls() and ModeName()
    // cast between the two. Reordering the entries without the enum would start the wrong mode.
    mode_->addItems(
        {tr("随机方式生成"), tr("顺序方式生成"), tr("字典方式生成"), tr("单词列表方式"), tr("单个域名查询")});
    grid->addWidget(mode_, 1, 2);

    modePages_ = Named(new QStackedWidget(rules_), "PCContent");
    grid->addWidget(modePages_, 0, 3, 3, 1);
    // Four pages serve five modes, since random and sequential share the first. A mode index is
    // therefore not a page index, and ShowModeControls() selects pages by pointer.
    modePages_->addWidget(BuildRandomPage());
    modePages_->addWidget(BuildDictionaryPage());
    modePages_->addWidget(BuildWordListPage());
    modePages_->addWidget(BuildSingleNamePage());

    grid->addWidget(CaptionLabel(tr("名称后缀"), rules_, tr("主体域名的后固定文字")), 0, 4);
    suffix_ = Named(new QLineEdit(rules_), "EditNext");
    suffix_->setFixedWidth(80);
    grid->addWidget(suffix_, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("."), rules_), 1, 5);

    grid->addWidget(CaptionLabel(tr("域名类型"), rules_, tr("域名的类型")), 0, 6);
    extensions_ = Named(new QLineEdit(rules_), "EditExt");
    extensions_->setReadOnly(true);
    extensions_->setStyleSheet(kCream);
    extensions_->setFixedWidth(120);
    // The edit is read-only, so typing cannot change it; the filter sees its key presses first and
    // turns them into opening the selector.
    extensions_->installEventFilter(this);
    grid->addWidget(extensions_, 1, 6);
    extensionButton_ = Named(new QToolButton(rules_), "SBExtList");
    extensionButton_->setArrowType(Qt::DownArrow);
    extensionButton_->setAutoRaise(true);
    extensionButton_->setToolTip(tr("选择要查询的多域名的后缀"));
    grid->addWidget(extensionButton_, 1, 7);

    start_ = Named(new QPushButton(tr("开始搜索"), rules_), "btStart");
    start_->setToolTip(tr("搜索速度与网络速度及网站反应速度相关，\r\n另外在不同的时段也有较大的区别。"));
    stop_ = Named(new QPushButton(tr("停止搜索"), rules_), "btStop");
    stop_->setEnabled(false);
    // The layout has no parent yet; addLayout() below takes ownership of it. The buttons
    // themselves are direct children of rules_, which SetRunning() has to allow for.
    auto *runButtons = new QHBoxLayout;
    runButtons->addStretch();
    runButtons->addWidget(start_);
    runButtons->addWidget(stop_);
    grid->addLayout(runButtons, 3, 0, 1, 9);
    // Column 8 and row 2 hold no field of their own and take up the spare space, so the controls
    // stay together at the top left.
    grid->setColumnStretch(8, 1);
    grid->setRowStretch(2, 1);

    connect(mode_, &QComboBox::currentIndexChanged, this, &TRulePanel::ShowModeControls);
    connect(charKind_, &QComboBox::currentIndexChanged, this,
        [this](int kind) { customChars_->setVisible(kind == static_cast<int>(CharKind::Custom)); });
    connect(extensionButton_, &QToolButton::clicked, this, &TRulePanel::OpenExtensionSelector);
    // Start and stop are signals of the panel, so a click is only forwarded; locking the controls
    // is left to a call of SetRunning().
    connect(start_, &QPushButton::clicked, this, &TRulePanel::StartClicked);
    connect(stop_, &QPushButton::clicked, this, &TRulePanel::StopClicked);

    // The first state: one name, in .com.
    dm_.SetExtensions({"com"});
    ShowExtensions();
    charKind_->setCurrentIndex(0);
    mode_->setCurrentIndex(static_cast<int>(RunMode::SingleName));
    // setCurrentIndex() signals only when the index really changes, so the page is also chosen
    // here directly and does not depend on that signal.
    ShowModeControls();
}

QWidget *TRulePanel::BuildRandomPage()
{
    randomPage_ = Named(new QWidget(modePages_), "tsFirst");
    QGridLayout *grid = PageGrid(randomPage_);
    grid->setHorizontalSpacing(4);
    grid->addWidget(CaptionLabel(tr("包含字符类型"), randomPage_), 0, 0);
    charKind_ = Named(new QComboBox(randomPage_), "cbKind");
    // The order follows CharKind, as the index is cast to it in Config(). A new kind also needs
    // the upper bound of the clamp there raised.
    charKind_->addItems({tr("纯英文字符"), tr("纯数字字符"), tr("英文数字混合"), tr("自定义字符")});
    grid->addWidget(charKind_, 1, 0);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->setSpacing(2);
    lengthRow->addWidget(new QLabel(tr("（"), randomPage_));
    nameLength_ = UpDown(randomPage_, "UpDownLen", "EditLen", 5, &nameLengthEdit_);
    lengthRow->addWidget(nameLength_);
    lengthRow->addWidget(new QLabel(tr("位数"), randomPage_));
    lengthRow->addWidget(new QLabel(tr("重复次数"), randomPage_));
    randomRepeat_ = UpDown(randomPage_, "UpDownRepeat", "EditRepeat", 0, &randomRepeatEdit_);
    lengthRow->addWidget(randomRepeat_);
    lengthRow->addWidget(new QLabel(tr("）"), randomPage_));
    lengthRow->addStretch();
    // Under the kind box, so that the rule panel keeps the design's width.
    grid->addLayout(lengthRow, 2, 0, 1, 2);
    customChars_ = Named(new QPushButton(tr("字符列表"), randomPage_), "btList");
    // Hidden to match the first kind in the box; the handler connected in the constructor shows it
    // when the custom kind is picked.
    customChars_->hide();
    grid->addWidget(customChars_, 1, 1);
    grid->setRowStretch(3, 1);
    connect(customChars_, &QPushButton::clicked, this, &TRulePanel::EditCustomChars);
    return randomPage_;
}

QWidget *TRulePanel::BuildDictionaryPage()
{
    dictionaryPage_ = Named(new QWidget(modePages_), "tsSecond");
    QGridLayout *grid = PageGrid(dictionaryPage_);
    dictionaryCaption_ = Named(new QLabel(tr("搜索单词字典文件"), dictionaryPage_), "Label18");
    grid->addWidget(dictionaryCaption_, 0, 0);
    dictionaryPath_ = Named(new QLineEdit(dictionaryPage_), "EditLib");
    // The path is set by UseDictionaryFile() and ShowConfig(), not by typing.
    dictionaryPath_->setReadOnly(true);
    dictionaryPath_->setStyleSheet(kCream);
    grid->addWidget(dictionaryPath_, 1, 0);
    auto *row = new QHBoxLayout;
    auto *choose = Named(new QPushButton(tr("选择文件"), dictionaryPage_), "Button1");
    row->addWidget(choose);
    row->addWidget(new QLabel(tr("（重复次数"), dictionaryPage_));
    dictionaryRepeat_ = UpDown(dictionaryPage_, "UpDownRepeat2", "EditRepeat2", 0, &dictionaryRepeatEdit_);
    row->addWidget(dictionaryRepeat_);
    row->addWidget(new QLabel(tr("）"), dictionaryPage_));
    row->addStretch();
    grid->addLayout(row, 2, 0);
    grid->setRowStretch(3, 1);
    connect(choose, &QPushButton::clicked, this, &TRulePanel::ChooseDictionaryFile);
    return dictionaryPage_;
}

QWidget *TRulePanel::BuildWordListPage()
{
    wordListPage_ = Named(new QWidget(modePages_), "tsThird");
    QGridLayout *grid = PageGrid(wordListPage_);
    auto *edit = Named(new QPushButton(tr("编辑查询单词列表"), wordListPage_), "Button3");
    grid->addWidget(edit, 1, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("（重复次数"), wordListPage_));
    // Each page with a repeat count has its own pair of spin box and edit; RepeatCountOf() maps a
    // mode to the right pair.
    wordListRepeat_ = UpDown(wordListPage_, "UpDown1", "EditRepeat3", 0, &wordListRepeatEdit_);
    row->addWidget(wordListRepeat_);
    row->addWidget(new QLabel(tr("）"), wordListPage_));
    row->addStretch();
    grid->addLayout(row, 2, 0);
    grid->setRowStretch(3, 1);
    connect(edit, &QPushButton::clicked, this, &TRulePanel::EditWordList);
    return wordListPage_;
}

// This page has no repeat count, which is why RepeatCountOf() returns null pointers for its mode.
QWidget *TRulePanel::BuildSingleNamePage()
{
    singleNamePage_ = Named(new QWidget(modePages_), "tsFour");
    QGridLayout *grid = PageGrid(singleNamePage_);
    grid->addWidget(CaptionLabel(tr("域名名称"), singleNamePage_, tr("域名的主体名称")), 0, 0);
    singleName_ = Named(new QLineEdit(singleNamePage_), "edtDomainName");
    singleName_->setFixedWidth(220);
    grid->addWidget(singleName_, 1, 0);
    grid->setRowStretch(2, 1);
    return singleNamePage_;
}

// Fills in the fields of all modes, not just the selected one, so the path, the word list and the
// single name are carried along even when the mode does not use them. The repeat count is the
// exception.
RunConfig TRulePanel::Config() const
{
    RunConfig config;
    config.mode = static_cast<RunMode>(mode_->currentIndex());
    // A combo box without a selection reports -1, which the clamp turns into 0, the first kind, so
    // the cast gets an index that the box has.
    config.charKind = static_cast<CharKind>(std::clamp(charKind_->currentIndex(), 0, 3));
    config.customChars = dm_.CustomChars();
    config.nameLength = NumberOf(nameLengthEdit_, RunDefaults::kNameLength);
    config.prefix = prefix_->text().toStdString();
    config.suffix = suffix_->text().toStdString();
    // Only the counter of the selected mode is read. For a single name there is no edit, and the
    // count keeps the value RunConfig starts with.
    if (QLineEdit *edit = RepeatCountOf(config.mode).second)
        config.repeatCount = NumberOf(edit, 0);
    config.dictionaryPath = dictionaryPath_->text();
    // The word list is kept in GBK, as the settings are; names are UTF-8.
    for (const std::string &word : dm_.WordList())
        config.wordList.push_back(GbkToQString(word).toStdString());
    config.singleName = singleName_->text().toStdString();
    config.extensions = dm_.Extensions();
    // Called after the panel's values are in, so whatever it writes into the config stands over
    // them.
    dm_.ApplySettings(config);
    return config;
}

// The reverse of Config(). Changing the two boxes fires their signals, which switch the page and
// show or hide the custom character button, so neither is done here by hand.
void TRulePanel::ShowConfig(const RunConfig &config)
{
    mode_->setCurrentIndex(static_cast<int>(config.mode));
    charKind_->setCurrentIndex(static_cast<int>(config.charKind));
    // The spin box keeps its range of 0 to 60: a length of 75 would be shown, and later read back,
    // as 60.
    nameLength_->setValue(config.nameLength);
    prefix_->setText(QString::fromStdString(config.prefix));
    suffix_->setText(QString::fromStdString(config.suffix));
    // The counters belonging to other modes keep their present values.
    if (QSpinBox *box = RepeatCountOf(config.mode).first)
        box->setValue(config.repeatCount);
    dictionaryPath_->setText(config.dictionaryPath);
    dictionaryPath_->setToolTip(config.dictionaryPath);
    singleName_->setText(QString::fromStdString(config.singleName));
    dm_.SetCustomChars(config.customChars);
    std::vector<std::string> words;
    // Config() turns the words from GBK into UTF-8; this turns them back, as the data module holds
    // them in GBK. Both loops must change together.
    for (const std::string &word : config.wordList)
        words.push_back(QStringToGbk(QString::fromStdString(word)));
    dm_.SetWordList(std::move(words));
    // The extensions go into the data module first, because ShowExtensions() builds the summary
    // from there.
    dm_.SetExtensions(config.extensions);
    ShowExtensions();
}

// ShowConfig() writes through the spin box, Config() reads through the edit. Callers must test for
// null, as a single name has no repeat count.
std::pair<QSpinBox *, QLineEdit *> TRulePanel::RepeatCountOf(RunMode mode) const
{
    switch (mode) {
    case RunMode::Random:
    case RunMode::Sequential:
        return {randomRepeat_, randomRepeatEdit_};
    case RunMode::Dictionary:
        return {dictionaryRepeat_, dictionaryRepeatEdit_};
    case RunMode::WordList:
        return {wordListRepeat_, wordListRepeatEdit_};
    case RunMode::SingleName:
        break;
    }
    return {nullptr, nullptr};
}

// An index outside the box gives an empty string.
QString TRulePanel::ModeName(RunMode mode) const
{
    return mode_->itemText(static_cast<int>(mode));
}

void TRulePanel::SetRunning(bool running)
{
    // Direct children are enough: disabling the stack disables the pages inside it too, and
    // widgets deeper down keep their own enabled state for when the run ends.
    for (QWidget *control : rules_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setEnabled(!running);
    // The loop has just treated both run buttons like the other controls, so these lines must
    // follow it; otherwise stop would be disabled during a run.
    start_->setEnabled(!running);
    stop_->setEnabled(running);
}

// Runs on each change of the mode box and once from the constructor. An index that matches no
// mode, such as -1, leaves the current page showing.
void TRulePanel::ShowModeControls()
{
    switch (static_cast<RunMode>(mode_->currentIndex())) {
    case RunMode::Random:
    case RunMode::Sequential:
        modePages_->setCurrentWidget(randomPage_);
        break;
    case RunMode::Dictionary:
        modePages_->setCurrentWidget(dictionaryPage_);
        break;
    case RunMode::WordList:
        modePages_->setCurrentWidget(wordListPage_);
        break;
    case RunMode::SingleName:
        modePages_->setCurrentWidget(singleNamePage_);
        break;
    }
}

void TRulePanel::ChooseDictionaryFile()
{
    QFileDialog dialog(this, tr("字典文件"));
    dialog.setNameFilter(tr("所有文件 (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling leaves the earlier dictionary, its caption and its hint untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (!QFileInfo::exists(path))
        return;
    UseDictionaryFile(path);
}

// Reads the whole file to prove it readable and to count its words, then drops the lines; only the
// path is kept for the run. No widget changes until the reading has succeeded, so a failure leaves
// the earlier choice intact.
void TRulePanel::UseDictionaryFile(const QString &path)
{
    std::vector<std::string> lines;
    try {
        // The progress window lives only inside the try block, so it is gone before any message
        // box appears. The handler for a cancel stands ahead of the general one, so that a cancel
        // ends without an error message.
        TProgressWindow progress(this, tr("正在读取词库文件..."));
        lines = ReadDictionaryFile(path, progress.Callback());
    } catch (const TWorkCancelled &) {
        return; // the dictionary chosen before stays
    } catch (const std::exception &error) {
        // One arg() call fills both places, so a "%2" that happens to be in the path is not taken
        // for the second marker.
        MessageBox::Error(
            this, tr("      无法读取词库文件：%1（%2）      ").arg(path, QString::fromUtf8(error.what())));
        return;
    }
    // Blank lines are not words: a file with "cat", an empty line and "dog" counts 2.
    int words = 0;
    for (const std::string &line : lines)
        words += IsBlank(line) ? 0 : 1;
    dictionaryPath_->setText(path);
    dictionaryPath_->setToolTip(path);
    dictionaryCaption_->setText(tr("字典 - 共有%n个词汇", nullptr, words));
    MessageBox::Plain(this, tr("      在词库中共有 %n 个词汇。", nullptr, words));
}

void TRulePanel::ShowExtensions()
{
    // An empty list falls back to com in the data module itself, so that Config() sees the same
    // extension as the summary shows.
    if (dm_.Extensions().empty())
        dm_.SetExtensions({"com"});
    // Joins the entries with commas: com and net become "com, net".
    QString summary;
    for (const std::string &ext : dm_.Extensions())
        summary = summary.isEmpty() ? QString::fromStdString(ext)
                                    : summary + QStringLiteral(", ") + QString::fromStdString(ext);
    extensions_->setText(summary);
    extensions_->setCursorPosition(0); // a long summary shows its start
    extensions_->setToolTip(summary);
}

// The editor is modal and works on the data module. The panel does not display the characters, so
// nothing is refreshed afterwards; Config() fetches them when asked.
void TRulePanel::EditCustomChars()
{
    TForm_CharList editor(dm_);
    editor.exec();
}

void TRulePanel::EditWordList()
{
    TForm_WordBox editor(dm_);
    editor.exec();
}

void TRulePanel::OpenExtensionSelector()
{
    try {
        // Allocated on the heap because show() returns at once and the window has to outlive this
        // call.
        auto *selector = new TForm_ExtList(dm_);
        // Global coordinates of the summary's top left corner. The selector opens directly below
        // the summary and is as wide as the summary and its button together.
        const QPoint corner = extensions_->mapToGlobal(QPoint(0, 0));
        const QScreen *screen = extensions_->screen();
        const int screenWidth = screen ? screen->geometry().width() : 0;
        const int width = extensions_->width() + extensionButton_->width();
        int left = corner.x() - 2;
        // With a screen 1000 wide, the summary at x 985, a button of 20 and a total width of 140,
        // 1005 exceeds 1000 and left becomes 985 - 2 - 140 = 843; with more room it stays at 983.
        if (screenWidth < corner.x() + extensionButton_->width())
            left = corner.x() - 2 - width;
        selector->setGeometry(left, corner.y() + extensions_->height(), width, selector->FittingHeight());
        // The selector stays open after this method returns, so later changes reach the summary
        // through this callback.
        selector->acListRefresh = [this] { ShowExtensions(); };
        selector->show();
    } catch (...) {
        // The summary is brought up to date on failure as well, before the exception goes on to
        // the caller.
        ShowExtensions();
        throw;
    }
    ShowExtensions();
}

bool TRulePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Any character typed in the extension summary opens the selector, as
    // do F4 and Alt+Down, the keys that open a drop-down list.
    if (watched == extensions_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool dropDownKey
            = key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier));
        // Tab, Escape and Ctrl combinations yield control characters or no text, so they fail the
        // test and keep their usual effect.
        if (dropDownKey || (!key->text().isEmpty() && key->text().at(0).isPrint())) {
            OpenExtensionSelector();
            // The key is used up here and does not reach the summary edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

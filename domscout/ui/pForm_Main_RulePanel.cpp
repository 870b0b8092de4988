// The rule panel of the main window: its controls and their handlers.
#include "ui/pForm_Main.h"

#include "checkers/TextTools.h"
#include "engine/DictionaryFile.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"
#include "ui/MessageBox.h"
#include "ui/ProgressWindow.h"
#include "ui/WidgetNames.h"
#include "ui/editors/pForm_CharList.h"
#include "ui/editors/pForm_ExtList.h"
#include "ui/editors/pForm_WordBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Builds the panel on which a search is described, and handles its controls. The search mode turns
// the pages of a stacked widget, and the character kind shows or hides the button for a custom
// list. A dictionary file is read here for its word count, while the panel keeps just its path.
// Extensions, characters and words are edited in separate windows that are given dm_, and the
// extension edit shows a summary of what dm_ holds. Handlers are connected at the end of building,
// so the starting look has to be set by hand.
const QString kCream = QStringLiteral("background: rgb(255, 251, 240);");

// A read-only number edit with up/down arrows, 0 to 60 in steps of 1: the
// spin box carries the arrows' name, its edit field the edit's name.
QSpinBox *UpDown(QWidget *parent, const char *upDownName, const char *editName, int value, QLineEdit **edit)
{
    // Only the inner edit field is made read-only, so typing is blocked while the arrows still
    // change the value. The edit handed back through the pointer belongs to the spin box and is
    // deleted with it.
    auto *spin = Named(new QSpinBox(parent), upDownName);
    spin->setRange(0, 60);
    spin->setSingleStep(1);
    // setValue clamps to the range in force, so the range is set first: a starting value of 70
    // would become 60.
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

} // namespace

// The outer grid has captions in row 0, edits in row 1, spare height in row 2 and the run buttons
// in row 3. The controls have Panel1 or one of its pages as parent and are deleted with it.
QWidget *TForm_Main::BuildRulePanel()
{
    Panel1 = Named(new QWidget(this), "Panel1");
    auto *grid = new QGridLayout(Panel1);
    // Tight enough that the window keeps the design's width of 870 pixels.
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    grid->addWidget(CaptionLabel(tr("域名："), Panel1), 1, 0);
    grid->addWidget(CaptionLabel(tr("名称前缀"), Panel1, tr("主体域名的前固定文字")), 0, 1);
    EditPrefix = Named(new QLineEdit(Panel1), "EditPrefix");
    EditPrefix->setFixedWidth(80);
    grid->addWidget(EditPrefix, 1, 1);

    grid->addWidget(CaptionLabel(tr("搜索方式"), Panel1, tr("域名生成方式")), 0, 2);
    cbSort = Named(new QComboBox(Panel1), "cbSort");
    // The order is tied to cbSortChange, which picks the page by index: 0 and 1 share the first
    // page, while 2, 3 and 4 have one each.
    cbSort->addItems(
        {tr("随机方式生成"), tr("顺序方式生成"), tr("字典方式生成"), tr("单词列表方式"), tr("单个域名查询")});
    grid->addWidget(cbSort, 1, 2);

    PCContent = Named(new QStackedWidget(Panel1), "PCContent");
    grid->addWidget(PCContent, 0, 3, 3, 1);

    // Random and sequential modes.
    tsFirst = Named(new QWidget(PCContent), "tsFirst");
    auto *first = new QGridLayout(tsFirst);
    first->setContentsMargins(0, 0, 0, 0);
    first->setHorizontalSpacing(4);
    first->addWidget(CaptionLabel(tr("包含字符类型"), tsFirst), 0, 0);
    cbKind = Named(new QComboBox(tsFirst), "cbKind");
    // cbKindChange tests for index 3, the custom characters; a new kind put before that entry
    // would shift the number.
    cbKind->addItems({tr("纯英文字符"), tr("纯数字字符"), tr("英文数字混合"), tr("自定义字符")});
    first->addWidget(cbKind, 1, 0);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->setSpacing(2);
    lengthRow->addWidget(new QLabel(tr("（"), tsFirst));
    UpDownLen = UpDown(tsFirst, "UpDownLen", "EditLen", 5, &EditLen);
    lengthRow->addWidget(UpDownLen);
    lengthRow->addWidget(new QLabel(tr("位数"), tsFirst));
    lengthRow->addWidget(new QLabel(tr("重复次数"), tsFirst));
    UpDownRepeat = UpDown(tsFirst, "UpDownRepeat", "EditRepeat", 0, &EditRepeat);
    lengthRow->addWidget(UpDownRepeat);
    lengthRow->addWidget(new QLabel(tr("）"), tsFirst));
    lengthRow->addStretch();
    // Under the kind box, so that the rule panel keeps the design's width.
    first->addLayout(lengthRow, 2, 0, 1, 2);
    btList = Named(new QPushButton(tr("字符列表"), tsFirst), "btList");
    // Kind 0 is selected at first and cbKindChange is not connected yet, so the button has to be
    // hidden here.
    btList->hide();
    first->addWidget(btList, 1, 1);
    first->setRowStretch(3, 1);
    // The first page added becomes the current one of the stack, which fits the first entry of
    // cbSort.
    PCContent->addWidget(tsFirst);

    // Dictionary file.
    tsSecond = Named(new QWidget(PCContent), "tsSecond");
    auto *second = new QGridLayout(tsSecond);
    second->setContentsMargins(0, 0, 0, 0);
    Label18 = Named(new QLabel(tr("搜索单词字典文件"), tsSecond), "Label18");
    second->addWidget(Label18, 0, 0);
    EditLib = Named(new QLineEdit(tsSecond), "EditLib");
    EditLib->setReadOnly(true);
    EditLib->setStyleSheet(kCream);
    second->addWidget(EditLib, 1, 0);
    auto *libraryRow = new QHBoxLayout;
    Button1 = Named(new QPushButton(tr("选择文件"), tsSecond), "Button1");
    libraryRow->addWidget(Button1);
    libraryRow->addWidget(new QLabel(tr("（重复次数"), tsSecond));
    UpDownRepeat2 = UpDown(tsSecond, "UpDownRepeat2", "EditRepeat2", 0, &EditRepeat2);
    libraryRow->addWidget(UpDownRepeat2);
    libraryRow->addWidget(new QLabel(tr("）"), tsSecond));
    libraryRow->addStretch();
    second->addLayout(libraryRow, 2, 0);
    second->setRowStretch(3, 1);
    PCContent->addWidget(tsSecond);

    // Word list.
    tsThird = Named(new QWidget(PCContent), "tsThird");
    auto *third = new QGridLayout(tsThird);
    third->setContentsMargins(0, 0, 0, 0);
    Button3 = Named(new QPushButton(tr("编辑查询单词列表"), tsThird), "Button3");
    third->addWidget(Button3, 1, 0);
    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(new QLabel(tr("（重复次数"), tsThird));
    UpDown1 = UpDown(tsThird, "UpDown1", "EditRepeat3", 0, &EditRepeat3);
    wordRow->addWidget(UpDown1);
    wordRow->addWidget(new QLabel(tr("）"), tsThird));
    wordRow->addStretch();
    third->addLayout(wordRow, 2, 0);
    third->setRowStretch(3, 1);
    PCContent->addWidget(tsThird);

    // Single name.
    tsFour = Named(new QWidget(PCContent), "tsFour");
    auto *four = new QGridLayout(tsFour);
    four->setContentsMargins(0, 0, 0, 0);
    four->addWidget(CaptionLabel(tr("域名名称"), tsFour, tr("域名的主体名称")), 0, 0);
    edtDomainName = Named(new QLineEdit(tsFour), "edtDomainName");
    edtDomainName->setFixedWidth(220);
    four->addWidget(edtDomainName, 1, 0);
    four->setRowStretch(2, 1);
    PCContent->addWidget(tsFour);

    grid->addWidget(CaptionLabel(tr("名称后缀"), Panel1, tr("主体域名的后固定文字")), 0, 4);
    EditNext = Named(new QLineEdit(Panel1), "EditNext");
    EditNext->setFixedWidth(80);
    grid->addWidget(EditNext, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("."), Panel1), 1, 5);

    grid->addWidget(CaptionLabel(tr("域名类型"), Panel1, tr("域名的类型")), 0, 6);
    EditExt = Named(new QLineEdit(Panel1), "EditExt");
    EditExt->setReadOnly(true);
    EditExt->setStyleSheet(kCream);
    EditExt->setFixedWidth(120);
    // Lets the window's eventFilter see the events of this edit before the edit itself gets them.
    EditExt->installEventFilter(this);
    grid->addWidget(EditExt, 1, 6);
    SBExtList = Named(new QToolButton(Panel1), "SBExtList");
    SBExtList->setArrowType(Qt::DownArrow);
    SBExtList->setAutoRaise(true);
    SBExtList->setToolTip(tr("选择要查询的多域名的后缀"));
    grid->addWidget(SBExtList, 1, 7);

    btStart = Named(new QPushButton(tr("开始搜索"), Panel1), "btStart");
    btStart->setToolTip(tr("搜索速度与网络速度及网站反应速度相关，\r\n另外在不同的时段也有较大的区别。"));
    btStop = Named(new QPushButton(tr("停止搜索"), Panel1), "btStop");
    btStop->setEnabled(false);
    auto *runButtons = new QHBoxLayout;
    runButtons->addStretch();
    runButtons->addWidget(btStart);
    runButtons->addWidget(btStop);
    grid->addLayout(runButtons, 3, 0, 1, 9);
    // Column 8 holds nothing but the end of the button row and takes the spare width, which keeps
    // the edits together at the left.
    grid->setColumnStretch(8, 1);
    grid->setRowStretch(2, 1);

    // Connected after the boxes are filled: addItems on an empty box selects index 0 and emits
    // currentIndexChanged, which would run cbSortChange before the stack and its pages exist.
    connect(cbSort, &QComboBox::currentIndexChanged, this, &TForm_Main::cbSortChange);
    connect(cbKind, &QComboBox::currentIndexChanged, this, &TForm_Main::cbKindChange);
    connect(Button1, &QPushButton::clicked, this, &TForm_Main::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm_Main::Button3Click);
    connect(btList, &QPushButton::clicked, this, &TForm_Main::btListClick);
    connect(SBExtList, &QToolButton::clicked, this, &TForm_Main::SBExtListClick);
    connect(btStart, &QPushButton::clicked, this, &TForm_Main::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TForm_Main::btStopClick);
    return Panel1;
}

// An index outside 0 to 4, such as -1 for no selection, leaves the page as it is.
void TForm_Main::cbSortChange()
{
    switch (cbSort->currentIndex()) {
    case 0:
    case 1:
        PCContent->setCurrentWidget(tsFirst);
        break;
    case 2:
        PCContent->setCurrentWidget(tsSecond);
        break;
    case 3:
        PCContent->setCurrentWidget(tsThird);
        break;
    case 4:
        PCContent->setCurrentWidget(tsFour);
        break;
    default:
        break;
    }
}

void TForm_Main::cbKindChange()
{
    btList->setVisible(cbKind->currentIndex() == 3);
}

// Only picks the path. Cancelling, or naming a file that does not exist, leaves the present
// dictionary in place.
void TForm_Main::Button1Click()
{
    QFileDialog dialog(this, tr("字典文件"));
    dialog.setNameFilter(tr("所有文件 (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    if (!QFileInfo::exists(path))
        return;
    UseDictionaryFile(path);
}

// Reads the whole file to find out that it can be read and how many words it has. The fields
// change only after that succeeded, so a failure leaves the former path standing. The lines
// themselves are dropped on return.
void TForm_Main::UseDictionaryFile(const QString &path)
{
    std::vector<std::string> lines;
    try {
        // Declared inside the try, so the progress window is destroyed before a handler below
        // opens its message box.
        TProgressWindow progress(this, tr("正在读取词库文件..."));
        lines = ReadDictionaryFile(path, progress.Callback());
    } catch (const TWorkCancelled &) {
        return; // the dictionary chosen before stays
    } catch (const std::exception &error) {
        MessageBox::Error(
            this, tr("      无法读取词库文件：%1（%2）      ").arg(path, QString::fromUtf8(error.what())));
        return;
    }
    // Blank lines do not count: a file of five lines, two of them blank, gives 3.
    int words = 0;
    for (const std::string &line : lines)
        words += IsBlank(line) ? 0 : 1;
    EditLib->setText(path);
    EditLib->setToolTip(path);
    Label18->setText(tr("字典 - 共有%n个词汇", nullptr, words));
    MessageBox::Plain(this, tr("      在词库中共有 %n 个词汇。", nullptr, words));
}

// Changes data as well as the display: when no extension is chosen, com is stored in dm_ before
// the summary is made. Extensions com and net are shown as "com, net".
void TForm_Main::acShowExtListExecute()
{
    if (dm_.Extensions().empty())
        dm_.SetExtensions({"com"});
    QString summary;
    for (const std::string &ext : dm_.Extensions())
        summary = summary.isEmpty() ? QString::fromStdString(ext)
                                    : summary + QStringLiteral(", ") + QString::fromStdString(ext);
    EditExt->setText(summary);
    EditExt->setCursorPosition(0); // a long summary shows its start
    EditExt->setToolTip(summary);
}

void TForm_Main::btListClick()
{
    // The editor is given dm_ itself, so nothing is fetched from it after exec returns.
    TForm_CharList editor(dm_);
    editor.exec();
}

void TForm_Main::Button3Click()
{
    TForm_WordBox editor(dm_);
    editor.exec();
}

void TForm_Main::SBExtListClick()
{
    try {
        auto *selector = new TForm_ExtList(dm_);
        const QPoint corner = EditExt->mapToGlobal(QPoint(0, 0));
        const QScreen *screen = EditExt->screen();
        const int screenWidth = screen ? screen->geometry().width() : 0;
        int left = corner.x() - 2;
        if (screenWidth < corner.x() + SBExtList->width())
            left = corner.x() - 2 - (EditExt->width() + SBExtList->width());
        // Placed directly under the edit and as wide as edit and arrow button together: with the
        // edit's top at 200 and a height of 24, the list begins at 224.
        selector->setGeometry(
            left, corner.y() + EditExt->height(), EditExt->width() + SBExtList->width(), selector->FittingHeight());
        // show() returns at once, while the list is still open, so later changes need this
        // callback to reach the summary.
        selector->acListRefresh = [this] { acShowExtListExecute(); };
        OpenExtList = selector;
        selector->show();
    } catch (...) {
        // The summary is brought up to date even when opening the list fails; the exception then
        // goes on to the caller.
        acShowExtListExecute();
        throw;
    }
    acShowExtListExecute();
}

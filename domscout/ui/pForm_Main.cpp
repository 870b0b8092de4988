#include "ui/pForm_Main.h"

#include "Version.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "resources/MakerInfo.h"
#include "ui/ChineseFont.h"
#include "ui/ElidedLabel.h"
#include "ui/FormActivation.h"
#include "ui/GradientBand.h"
#include "ui/MessageBox.h"
#include "ui/WidgetNames.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {

const QColor kSkyBlue(166, 202, 240);

QLabel *BoldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

// A header strip: sky blue to white, a small picture and a bold caption.
TGradientBand *HeaderStrip(const QString &caption, int height, QStyle::StandardPixmap picture, QWidget *parent,
    QHBoxLayout **layoutOut = nullptr)
{
    auto *strip = new TGradientBand(kSkyBlue, Qt::white, Qt::Horizontal, 0, parent);
    strip->setFixedHeight(height);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *icon = new QLabel(strip);
    icon->setPixmap(strip->style()->standardIcon(picture).pixmap(16, 16));
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(icon);
    layout->addWidget(BoldLabel(caption, strip));
    if (layoutOut)
        *layoutOut = layout;
    else
        layout->addStretch();
    return strip;
}

QLabel *LinkLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = Named(new QLabel(text, parent), name);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; background: transparent;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TForm_Main::TForm_Main(TDM_Common &dataModule, QWidget *parent)
    : QWidget(parent), dm_(dataModule), searchControl_(new TSearchControl(dataModule, this))
{
    setObjectName(QStringLiteral("Form_Main"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(870, 534);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildToolbar());

    PCMain = Named(new QStackedWidget(this), "PCMain");
    auto *TSSearch = Named(new QWidget(PCMain), "TSSearch");
    auto *searchLayout = new QHBoxLayout(TSSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(0);
    auto *left = new QWidget(TSSearch);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(BuildRuleArea());
    leftLayout->addWidget(BuildResultArea(), 1);
    searchLayout->addWidget(left, 1);
    searchLayout->addWidget(BuildPinyinPanel());
    PCMain->addWidget(TSSearch);
    layout->addWidget(PCMain, 1);
    layout->addWidget(BuildLinkBar());

    JvTrayIcon = new QSystemTrayIcon(this); // never shown; its hint is kept current
    JvTrayIcon->setObjectName(QStringLiteral("JvTrayIcon"));
    pmTray = new QMenu(this);
    pmTray->setObjectName(QStringLiteral("pmTray"));
    QAction *N10 = pmTray->addAction(tr("隐藏窗口"));
    N10->setObjectName(QStringLiteral("N10"));
    pmTray->addSeparator();
    QAction *N9 = pmTray->addAction(tr("恢复窗口"));
    N9->setObjectName(QStringLiteral("N9"));
    connect(N10, &QAction::triggered, this, &TForm_Main::N10Click);
    connect(N9, &QAction::triggered, this, &TForm_Main::N9Click);
    JvTrayIcon->setContextMenu(pmTray);

    // Creating the window, in order: the extension summary, the rule panel's
    // first state, caption and title, the list page, the random seed.
    dm_.SetExtensions({"com"});
    acShowExtListExecute();
    cbKind->setCurrentIndex(0);
    cbSort->setCurrentIndex(4);
    cbSortChange();
    setWindowTitle(tr("Namorra - Tavrin |当前版本 ") + GetFileVersionText());
    MessageBox::SetApplicationTitle(ApplicationTitle());
    PCMain->setCurrentIndex(0);
    PCSearch->setCurrentIndex(0);
    JvTabBar1->setCurrentIndex(0);

    captionTimer_ = new QTimer(this);
    captionTimer_->setSingleShot(true);
    captionTimer_->setInterval(50);
    connect(captionTimer_, &QTimer::timeout, this, &TForm_Main::FlushCaptions);
    TResultStore &results = dm_.Results();
    connect(&results, &TResultStore::StatusCaptionChanged, this,
        [this](const QString &text) { QueueCaption(StatusCaption, text); });
    connect(&results, &TResultStore::FreeTabCaptionChanged, this,
        [this](const QString &text) { QueueCaption(FreeTabCaption, text); });
    connect(&results, &TResultStore::TakenTabCaptionChanged, this,
        [this](const QString &text) { QueueCaption(TakenTabCaption, text); });
    connect(&results, &TResultStore::UnknownTabCaptionChanged, this,
        [this](const QString &text) { QueueCaption(UnknownTabCaption, text); });
    connect(
        &results, &TResultStore::TrayHintChanged, this, [this](const QString &text) { QueueCaption(TrayHint, text); });
    connect(searchControl_, &TSearchControl::ProgressChanged, this, &TForm_Main::ProgressArrived);
    connect(searchControl_, &TSearchControl::RunEnded, this, &TForm_Main::SearchEnded);
    SetUpRunKeeping();
    BuildPopupMenus();
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm_Main::SpeedButton6Click);
    connect(Button4, &QPushButton::clicked, this, &TForm_Main::Button4Click);
    for (QLabel *link : {Label11, Label14, Label16, Label4, Label27, Label10})
        link->installEventFilter(this);
    Edit1->installEventFilter(this);
    Edit3->installEventFilter(this);
    connect(Button2, &QPushButton::clicked, this, &TForm_Main::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TForm_Main::Button5Click);
    SetUpUpdateCheck();

    // The window opens covering the work area; it is an ordinary window after.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().topLeft());
        resize(screen->availableGeometry().size());
    }
}

void TForm_Main::FitFrameToWorkArea()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // The window manager's frame (title bar, borders) is known only once the
    // window is shown: the frame, not the inside, has to fit the work area.
    const QRect work = screen->availableGeometry();
    if (pos() != work.topLeft())
        return; // moved meanwhile: the user's place stands
    const QRect inside = geometry();
    const QRect frame = frameGeometry();
    const QMargins decoration(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
        frame.bottom() - inside.bottom());
    resize(work.size().shrunkBy(decoration).expandedTo(minimumSizeHint()));
    move(work.topLeft());
}

TForm_Main::~TForm_Main()
{
    searchControl_->Shutdown();
}

void TForm_Main::QueueCaption(Caption which, const QString &text)
{
    pendingCaptions_[which] = text;
    captionPending_[which] = true;
    if (!captionTimer_->isActive())
        captionTimer_->start();
}

void TForm_Main::FlushCaptions()
{
    captionTimer_->stop();
    // The status line: what the run does, and during a run its progress.
    if (std::exchange(captionPending_[StatusCaption], false) | std::exchange(captionPending_[ProgressLine], false)) {
        QString status = pendingCaptions_[StatusCaption];
        if (searchControl_->IsRunning() && !pendingCaptions_[ProgressLine].isEmpty())
            status += QStringLiteral("  ") + pendingCaptions_[ProgressLine];
        if (searchControl_->IsRunning() && !runNotes_.isEmpty())
            status += QStringLiteral(" · ") + runNotes_.join(QStringLiteral(" · "));
        lbStatus->setText(status);
    }
    if (std::exchange(captionPending_[FreeTabCaption], false))
        JvTabBar1->setTabText(0, pendingCaptions_[FreeTabCaption]);
    if (std::exchange(captionPending_[TakenTabCaption], false))
        JvTabBar1->setTabText(1, pendingCaptions_[TakenTabCaption]);
    if (std::exchange(captionPending_[UnknownTabCaption], false))
        JvTabBar1->setTabText(2, pendingCaptions_[UnknownTabCaption]);
    if (std::exchange(captionPending_[TrayHint], false))
        JvTrayIcon->setToolTip(pendingCaptions_[TrayHint]);
}

QString TForm_Main::GetFileVersionText()
{
    return QStringLiteral(DOMSCOUT_VERSION_TEXT);
}

QWidget *TForm_Main::BuildToolbar()
{
    auto *Panel2 = Named(new TGradientBand(QColor(3, 33, 152), QColor(117, 170, 249), Qt::Vertical, 0, this), "Panel2");
    Panel2->setFixedHeight(57);
    auto *outer = new QVBoxLayout(Panel2);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 6, 4, 4);
    row->setSpacing(2);
    const auto button = [&](const QString &caption, const char *name, QStyle::StandardPixmap picture) {
        auto *b = Named(new QToolButton(Panel2), name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(picture));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedSize(100, 43);
        b->setFont(ChineseUiFont(14));
        b->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; }"
                                        "QToolButton:hover { border: 1px solid rgba(255,255,255,120); }"));
        row->addWidget(b);
        return b;
    };
    SpeedButton1 = button(tr("搜索域名"), "SpeedButton1", QStyle::SP_FileDialogContentsView);
    SpeedButton1->setProperty("Tag", 0);
    btnOption = button(tr("系统设置"), "btnOption", QStyle::SP_FileDialogDetailedView);
    SpeedButton6 = button(tr("关于我们"), "SpeedButton6", QStyle::SP_MessageBoxInformation);
    row->addStretch();
    outer->addLayout(row, 1);
    auto *Panel21 = Named(new QWidget(Panel2), "Panel21");
    Panel21->setFixedHeight(2);
    Panel21->setStyleSheet(QStringLiteral("background: rgb(0, 160, 0);"));
    outer->addWidget(Panel21);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_Main::SpeedButton1Click);
    connect(btnOption, &QToolButton::clicked, this, &TForm_Main::btnOptionClick);
    return Panel2;
}

QWidget *TForm_Main::BuildRuleArea()
{
    auto *Panel4 = Named(new QWidget(this), "Panel4");
    Panel4->setFixedHeight(165);
    auto *layout = new QVBoxLayout(Panel4);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        Named(HeaderStrip(tr("域名组合规则设置"), 26, QStyle::SP_FileDialogListView, Panel4), "JvGradient1"));
    layout->addWidget(BuildRulePanel(), 1);
    return Panel4;
}

QWidget *TForm_Main::BuildResultArea()
{
    auto *Panel3 = Named(new QWidget(this), "Panel3");
    auto *layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *headerLayout = nullptr;
    auto *header
        = Named(HeaderStrip(tr("域名搜索结果列表"), 29, QStyle::SP_FileDialogDetailedView, Panel3, &headerLayout),
            "JvGradient3");
    const QString idle = tr("（已经准备好，随时可以开始进行域名搜索了～）");
    lbStatus = Named(new TElidedLabel(idle, header), "lbStatus");
    lbStatus->setToolTip(idle);
    lbStatus->setStyleSheet(QStringLiteral("background: transparent;"));
    headerLayout->addWidget(lbStatus, 1);
    RegistryViewButton = Named(new QToolButton(header), "RegistryViewButton");
    RegistryViewButton->setText(tr("注册局状态"));
    RegistryViewButton->setToolTip(tr("查看每个注册局的状态、应答数和速度"));
    RegistryViewButton->setAutoRaise(true);
    RegistryViewButton->setCursor(Qt::PointingHandCursor);
    RegistryViewButton->setStyleSheet(
        QStringLiteral("QToolButton { color: blue; text-decoration: underline; background: transparent; border: none; }"));
    connect(RegistryViewButton, &QToolButton::clicked, this, &TForm_Main::RegistryViewButtonClick);
    headerLayout->addWidget(RegistryViewButton);
    layout->addWidget(header);

    JvTabBar1 = Named(new QTabBar(Panel3), "JvTabBar1");
    JvTabBar1->addTab(tr("还没有被注册的域名列表"));
    JvTabBar1->addTab(tr("已经被注册的域名列表"));
    JvTabBar1->addTab(tr("未能确定"));
    JvTabBar1->setTabsClosable(false);
    JvTabBar1->setExpanding(false);
    JvTabBar1->setDrawBase(false);
    layout->addWidget(JvTabBar1);

    PCSearch = Named(new QStackedWidget(Panel3), "PCSearch");
    const auto page = [&](const char *name, const QString &caption, QWidget **barOut) {
        auto *pageWidget = Named(new QWidget(PCSearch), name);
        auto *pageLayout = new QVBoxLayout(pageWidget);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        auto *bar = new QFrame(pageWidget);
        bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->setFixedHeight(24);
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(2, 0, 8, 0);
        barLayout->addWidget(new QLabel(caption, bar), 1);
        *barOut = bar;
        pageLayout->addWidget(bar);
        PCSearch->addWidget(pageWidget);
        return pageLayout;
    };
    QWidget *freeBar = nullptr;
    QVBoxLayout *freeLayout = page("TSUnRegList", tr(" 如果需要，请尽快注册本列表中的域名。"), &freeBar);
    Label11 = LinkLabel(tr("保存当前列表"), "Label11", freeBar);
    static_cast<QHBoxLayout *>(freeBar->layout())->addWidget(Label11);
    ListView1 = BuildList(dm_.Results().FreeList(), 1, {200, 70, 100, 150, 100});
    ListView1->setObjectName(QStringLiteral("ListView1"));
    freeLayout->addWidget(ListView1, 1);

    QWidget *takenBar = nullptr;
    QVBoxLayout *takenLayout
        = page("TSRegList", tr(" 如果需要，请在域名失效后再次查询或直接联系域名所有者进行洽购。"), &takenBar);
    CheckBox1 = Named(new QCheckBox(tr("不显示在本列表中"), takenBar), "CheckBox1");
    CheckBox1->setToolTip(tr("禁止后可有效减少内存占用及加快搜索速度。"));
    CheckBox1->setChecked(true);
    dm_.Results().SetHideTakenNames(true);
    static_cast<QHBoxLayout *>(takenBar->layout())->addWidget(CheckBox1);
    Label14 = LinkLabel(tr("保存当前列表"), "Label14", takenBar);
    static_cast<QHBoxLayout *>(takenBar->layout())->addWidget(Label14);
    ListView2 = BuildList(dm_.Results().TakenList(), 2, {200, 70, 100, 100, 150, 100});
    ListView2->setObjectName(QStringLiteral("ListView2"));
    takenLayout->addWidget(ListView2, 1);

    // Names no registry answered for: kept apart, never counted as taken.
    QWidget *unknownBar = nullptr;
    QVBoxLayout *unknownLayout = page(
        "TSUnknownList", tr(" 这些域名的注册情况未能确定（服务器没有给出结果），可以稍后再次查询。"), &unknownBar);
    Label16 = LinkLabel(tr("保存当前列表"), "Label16", unknownBar);
    static_cast<QHBoxLayout *>(unknownBar->layout())->addWidget(Label16);
    ListView3 = BuildList(dm_.Results().UnknownList(), 3, {200, 70, 150, 70, 100});
    ListView3->setObjectName(QStringLiteral("ListView3"));
    unknownLayout->addWidget(ListView3, 1);
    layout->addWidget(PCSearch, 1);

    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool checked) { dm_.Results().SetHideTakenNames(checked); });
    connect(JvTabBar1, &QTabBar::currentChanged, PCSearch, &QStackedWidget::setCurrentIndex);
    return Panel3;
}

QTreeView *TForm_Main::BuildList(TResultListModel &model, int tag, const std::vector<int> &widths)
{
    auto *view = new QTreeView(this);
    view->setProperty("Tag", tag);
    view->setModel(&model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setSortingEnabled(false);
    // An item style sheet takes the painting of items over from the style,
    // so the selected row must be given its colours here too.
    view->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8;"
                                       " border-bottom: 1px solid #d8d8d8; }"
                                       "QTreeView::item:selected { background: palette(highlight);"
                                       " color: palette(highlighted-text); }"));
    QPalette keepSelection = view->palette();
    keepSelection.setColor(
        QPalette::Inactive, QPalette::Highlight, keepSelection.color(QPalette::Active, QPalette::Highlight));
    keepSelection.setColor(QPalette::Inactive, QPalette::HighlightedText,
        keepSelection.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(keepSelection);

    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(20);
    const QFontMetrics metrics(view->font());
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        // Wide enough for its heading and its hint in the language shown.
        const int textWidth = std::max(
            metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
            metrics.horizontalAdvance(model.HintText(column)));
        header->resizeSection(column, std::max(widths[static_cast<size_t>(column)], textWidth + 24));
        // The name column takes the room the others leave: a wide window
        // shows long names whole instead of an empty band on the right.
        header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
    }
    connect(
        header, &QHeaderView::sectionClicked, this, [this, view](int column) { ListView1ColumnClick(view, column); });
    return view;
}

QWidget *TForm_Main::BuildPinyinPanel()
{
    auto *Panel9 = Named(new QWidget(this), "Panel9");
    Panel9->setFixedWidth(150);
    auto *outer = new QHBoxLayout(Panel9);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *Bevel1 = new QFrame(Panel9);
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(Bevel1);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(8, 10, 8, 10);
    outer->addLayout(column, 1);

    column->addWidget(Named(new QLabel(tr("中文名称："), Panel9), "Label29"));
    Edit1 = Named(new QLineEdit(Panel9), "Edit1");
    column->addWidget(Edit1);
    column->addWidget(Named(new QLabel(tr("汉语拼音："), Panel9), "Label30"));
    Edit2 = Named(new QLineEdit(Panel9), "Edit2");
    Edit2->setReadOnly(true);
    Edit2->setStyleSheet(QStringLiteral("background: rgb(255, 251, 240);"));
    column->addWidget(Edit2);
    auto *buttons = new QHBoxLayout;
    Button2 = Named(new QPushButton(tr("转换"), Panel9), "Button2");
    Button5 = Named(new QPushButton(tr("批量"), Panel9), "Button5");
    buttons->addWidget(Button2);
    buttons->addWidget(Button5);
    column->addLayout(buttons);
    column->addSpacing(16);
    column->addWidget(Named(new QLabel(tr("域名全称："), Panel9), "Label5"));
    Edit3 = Named(new QLineEdit(Panel9), "Edit3");
    column->addWidget(Edit3);
    Button4 = Named(new QPushButton(tr("查询注册信息"), Panel9), "Button4");
    column->addWidget(Button4);
    column->addStretch();
    return Panel9;
}

QWidget *TForm_Main::BuildLinkBar()
{
    auto *Panel19 = Named(new QWidget(this), "Panel19");
    Panel19->setFixedHeight(27);
    Panel19->setAutoFillBackground(true);
    QPalette grey = Panel19->palette();
    grey.setColor(QPalette::Window, QColor(147, 147, 147));
    Panel19->setPalette(grey);
    auto *outer = new QVBoxLayout(Panel19);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *Panel20 = Named(new QWidget(Panel19), "Panel20");
    Panel20->setFixedHeight(2);
    Panel20->setStyleSheet(QStringLiteral("background: rgb(220, 0, 0);"));
    outer->addWidget(Panel20);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    const auto whiteLabel = [&](const QString &text, const char *name) {
        auto *label = Named(new QLabel(text, Panel19), name);
        label->setStyleSheet(QStringLiteral("color: white;"));
        row->addWidget(label);
        return label;
    };
    Label4 = whiteLabel(tr("联系我们 |"), "Label4");
    Label4->setToolTip(tr("发邮件告诉我们"));
    Label4->setCursor(Qt::PointingHandCursor);
    Label27 = whiteLabel(tr("检查新版本"), "Label27");
    Label27->setToolTip(tr("立即检查程序的最新版本"));
    Label10 = whiteLabel(
        tr("- 欢迎浏览我们的网站，网址是 ") + QString::fromLatin1(kMakerSite) + QLatin1Char(' '), "Label10");
    Label10->setToolTip(tr("到我们的网站上去看看吧。"));
    Label10->setCursor(Qt::PointingHandCursor);
    row->addStretch();
    outer->addLayout(row, 1);
    return Panel19;
}

void TForm_Main::SpeedButton1Click()
{
    if (!btStart->isEnabled())
        return;
    PCMain->setCurrentIndex(SpeedButton1->property("Tag").toInt());
}

void TForm_Main::N10Click()
{
    showMinimized();
    hide();
}

void TForm_Main::N9Click()
{
    BringToFront();
}

void TForm_Main::BringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void TForm_Main::ListView1ColumnClick(QTreeView *list, int column)
{
    auto *model = static_cast<TResultListModel *>(list->model());
    model->ColumnClick(column);
}

bool TForm_Main::eventFilter(QObject *watched, QEvent *event)
{
    // The link labels act on a click.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Label11)
            Label11Click();
        else if (watched == Label14)
            Label14Click();
        else if (watched == Label16)
            SaveList(dm_.Results().UnknownList());
        else if (watched == Label4)
            Label4Click();
        else if (watched == Label27)
            Label27Click();
        else if (watched == Label10)
            Label10Click();
    }
    // Enter in the pinyin edits converts (and never reaches the edit).
    if ((watched == Edit1 || watched == Edit3) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button2Click();
            return true;
        }
    }
    // Any character typed in the extension summary opens the selector, as
    // do F4 and Alt+Down, the keys that open a drop-down list.
    if (watched == EditExt && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool dropDownKey
            = key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier));
        if (dropDownKey || (!key->text().isEmpty() && key->text().at(0).isPrint())) {
            SBExtListClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_Main::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        NoteFormActivated(this);
    QWidget::changeEvent(event);
}

void TForm_Main::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        QTimer::singleShot(0, this, &TForm_Main::FitFrameToWorkArea);
    }
    if (!resumeOffered_) {
        resumeOffered_ = true;
        QTimer::singleShot(0, this, &TForm_Main::OfferResume);
    }
    // A stored proxy password that no longer opens is told once, after the window is up.
    if (dm_.TakePasswordLostNotice()) {
        QTimer::singleShot(0, this, [this] {
            MessageBox::Plain(this, tr("      保存的代理服务器密码已无法读取，请在系统设置中重新输入。      "));
        });
    }
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    if (!btStart->isEnabled())
        StopSearch(true);
    workersStuck_ = !searchControl_->Shutdown();
    dm_.Results().FreeList().Clear();
    dm_.Results().TakenList().Clear();
    event->accept();
}

/*
 * Builds the result pane: a header with the status text, a tab bar, and three pages with a list
 * each, whose models draw on one shared result store by verdict. The tab index selects the page,
 * so tabs and pages must be added in the same order. Menus, double clicks and the copy key turn
 * selected or focused rows into names for registration windows, the browser or the clipboard,
 * while undecided names leave through a signal to be asked again. Saving works on a whole model
 * instead of the selection and passes through format, file name, collecting and writing, each of
 * which can end it.
 */
#include "ui/ResultTabs.h"

#include "engine/DataModule.h"
#include "engine/WebLinks.h"
#include "records/ListExport.h"
#include "settings/AtomicFile.h"
#include "ui/ClickableLabel.h"
#include "ui/ElidedLabel.h"
#include "ui/GradientBand.h"
#include "ui/MessageBox.h"
#include "ui/OpenAddress.h"
#include "ui/ProgressWindow.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/WidgetNames.h"
#include "ui/pForm_Export.h"
#include "ui/pForm_Register.h"
#include "util/GroupedNumber.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The menu owns the action it returns; the object name makes it findable among the menu's
// children.
QAction *MenuItem(QMenu *menu, const QString &caption, const char *name)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// The order of the steps counts: the models come before the lists that show them, and the lists
// before BuildPopupMenus, which hands their pointers to its connections.
TResultTabs::TResultTabs(TDM_Common &dm, QWidget *parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("Panel3"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildHeader());

    tabs_ = Named(new QTabBar(this), "JvTabBar1");
    tabs_->addTab(tr("还没有被注册的域名列表"));
    tabs_->addTab(tr("已经被注册的域名列表"));
    tabs_->addTab(tr("未能确定"));
    tabs_->setTabsClosable(false);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    layout->addWidget(tabs_);

    // Each model reads the rows already in the store as it is made, so a pane built late still
    // shows them.
    freeModel_ = new TResultListModel(dm_.Results(), Verdict::Free, this);
    takenModel_ = new TResultListModel(dm_.Results(), Verdict::Taken, this);
    undecidedModel_ = new TResultListModel(dm_.Results(), Verdict::Unknown, this);
    // Matches the check box made below, which starts out checked.
    takenModel_->SetHidden(true);

    pages_ = Named(new QStackedWidget(this), "PCSearch");
    // AddPage points this at the layout of each new page's strip. The layout's parentWidget() is
    // the strip itself, which is why the links and the check box are given it as parent.
    QHBoxLayout *bar = nullptr;
    QVBoxLayout *page = AddPage("TSUnRegList", tr(" 如果需要，请尽快注册本列表中的域名。"), &bar);
    TClickableLabel *saveFree = LinkLabel(tr("保存当前列表"), "Label11", bar->parentWidget());
    bar->addWidget(saveFree);
    freeList_ = BuildList(*freeModel_, 1, "ListView1");
    page->addWidget(freeList_, 1);

    page = AddPage("TSRegList", tr(" 如果需要，请在域名失效后再次查询或直接联系域名所有者进行洽购。"), &bar);
    auto *hideTaken = Named(new QCheckBox(tr("不显示在本列表中"), bar->parentWidget()), "CheckBox1");
    hideTaken->setToolTip(tr("禁止后可有效减少内存占用及加快搜索速度。"));
    // Set before toggled is connected, so no TakenHiddenChanged is sent for the starting state;
    // the model was hidden directly above.
    hideTaken->setChecked(true);
    bar->addWidget(hideTaken);
    TClickableLabel *saveTaken = LinkLabel(tr("保存当前列表"), "Label14", bar->parentWidget());
    bar->addWidget(saveTaken);
    takenList_ = BuildList(*takenModel_, 2, "ListView2");
    page->addWidget(takenList_, 1);

    // Names no registry answered for: kept apart, never counted as taken.
    page = AddPage("TSUnknownList", tr(" 这些域名的注册情况未能确定（服务器没有给出结果），可以稍后再次查询。"), &bar);
    TClickableLabel *saveUndecided = LinkLabel(tr("保存当前列表"), "Label16", bar->parentWidget());
    bar->addWidget(saveUndecided);
    undecidedList_ = BuildList(*undecidedModel_, 3, "ListView3");
    page->addWidget(undecidedList_, 1);
    layout->addWidget(pages_, 1);

    // Hiding only empties the view. The model goes on collecting and counting, so SaveList still
    // finds the taken names while the box is checked.
    connect(hideTaken, &QCheckBox::toggled, this, [this](bool checked) {
        takenModel_->SetHidden(checked);
        emit TakenHiddenChanged(checked);
    });
    // Indexes pass straight through: tab 2 shows page 2, the undecided names. A page inserted
    // without its tab would shift every page after it.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    connect(saveFree, &TClickableLabel::Clicked, this, [this] { SaveList(*freeModel_); });
    connect(saveTaken, &TClickableLabel::Clicked, this, [this] { SaveList(*takenModel_); });
    connect(saveUndecided, &TClickableLabel::Clicked, this, [this] { SaveList(*undecidedModel_); });
    BuildPopupMenus();
    pages_->setCurrentIndex(0);
    tabs_->setCurrentIndex(0);
}

QWidget *TResultTabs::BuildHeader()
{
    QHBoxLayout *row = nullptr;
    auto *header
        = Named(HeaderStrip(tr("域名搜索结果列表"), 29, QStyle::SP_FileDialogDetailedView, this, &row), "JvGradient3");
    const QString idle = tr("（已经准备好，随时可以开始进行域名搜索了～）");
    status_ = Named(new TElidedLabel(idle, header), "lbStatus");
    // The tooltip doubles as the store of the idle text, which ShowIdleStatus reads back. Setting
    // another tooltip on this label would change the idle status too.
    status_->setToolTip(idle);
    status_->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(status_, 1);
    auto *registries = Named(new QToolButton(header), "RegistryViewButton");
    registries->setText(tr("注册局状态"));
    registries->setToolTip(tr("查看每个注册局的状态、应答数和速度"));
    registries->setAutoRaise(true);
    registries->setCursor(Qt::PointingHandCursor);
    registries->setStyleSheet(QStringLiteral(
        "QToolButton { color: blue; text-decoration: underline; background: transparent; border: none; }"));
    connect(registries, &QToolButton::clicked, this, &TResultTabs::RegistryViewAsked);
    row->addWidget(registries);
    return header;
}

// Appends a page to the stack, so the order of the calls fixes the page indexes. barLayout must
// not be null: it receives the strip's layout for the caller to add controls to, and the returned
// layout takes the list below the strip.
QVBoxLayout *TResultTabs::AddPage(const char *name, const QString &caption, QHBoxLayout **barLayout)
{
    auto *page = Named(new QWidget(pages_), name);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *bar = new QFrame(page);
    bar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->setFixedHeight(24);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 8, 0);
    // The caption takes all the spare width, which pushes whatever the caller adds to the right
    // edge.
    row->addWidget(new QLabel(caption, bar), 1);
    *barLayout = row;
    pageLayout->addWidget(bar);
    pages_->addWidget(page);
    return pageLayout;
}

QTreeView *TResultTabs::BuildList(TResultListModel &model, int tag, const char *name)
{
    QTreeView *view = Named(MakeResultListView(model, this), name);
    view->setProperty("Tag", tag);
    return view;
}

// The connections read the selection when an action is triggered, so the menus are built once and
// need no update as the lists change.
void TResultTabs::BuildPopupMenus()
{
    freeMenu_ = Named(new QMenu(this), "pmUnReg");
    QAction *registerName = MenuItem(freeMenu_, tr("注册当前选定的域名"), "N1");
    freeMenu_->addSeparator();
    QAction *google = MenuItem(freeMenu_, tr("通过 Google 了解域名名称的含义"), "Google1");
    QAction *baidu = MenuItem(freeMenu_, tr("通过 Baidu 了解域名名称的含义"), "Baidu1");
    QAction *rank = MenuItem(freeMenu_, tr("了解在 Alexa 上面的排名状况"), "Alexa1");
    freeMenu_->addSeparator();
    QAction *copyFree = MenuItem(freeMenu_, tr("复制当前域名到剪贴板"), "N3");
    connect(registerName, &QAction::triggered, this, [this] { OpenRegisterWindows(SelectedNames(freeList_)); });
    connect(google, &QAction::triggered, this, [this] { OpenSearchEngine(WebSearch::Google); });
    connect(baidu, &QAction::triggered, this, [this] { OpenSearchEngine(WebSearch::Baidu); });
    connect(rank, &QAction::triggered, this, [this] { OpenSearchEngine(WebSearch::TrafficRank); });
    connect(
        copyFree, &QAction::triggered, this, [this] { CopyNames(SelectedNames(freeList_), CopyNotice::Confirmed); });

    takenMenu_ = Named(new QMenu(this), "pmReg");
    QAction *openSite = MenuItem(takenMenu_, tr("打开当前选择的网站"), "N4");
    QAction *openWhois = MenuItem(takenMenu_, tr("了解本域名的详细注册情况"), "N8");
    takenMenu_->addSeparator();
    QAction *copyTaken = MenuItem(takenMenu_, tr("复制当前域名到剪贴板"), "N6");
    connect(
        openSite, &QAction::triggered, this, [this] { OpenInBrowser(SelectedNames(takenList_), WebLinks::SiteOf); });
    connect(
        openWhois, &QAction::triggered, this, [this] { OpenInBrowser(SelectedNames(takenList_), WebLinks::WebWhois); });
    connect(
        copyTaken, &QAction::triggered, this, [this] { CopyNames(SelectedNames(takenList_), CopyNotice::Confirmed); });

    // The undecided names can be asked again, the selected one or all.
    undecidedMenu_ = Named(new QMenu(this), "pmUnknown");
    recheckFocused_ = MenuItem(undecidedMenu_, tr("重新查询当前选定的域名"), "N11");
    recheckAll_ = MenuItem(undecidedMenu_, tr("重新查询列表中全部的域名"), "N12");
    connect(recheckFocused_, &QAction::triggered, this, [this] { RecheckUndecided(false); });
    connect(recheckAll_, &QAction::triggered, this, [this] { RecheckUndecided(true); });

    const std::pair<QTreeView *, QMenu *> popups[]
        = {{freeList_, freeMenu_}, {takenList_, takenMenu_}, {undecidedList_, undecidedMenu_}};
    for (const auto &[list, menu] : popups) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The enabled state is worked out just before the menu appears. The position given is
        // relative to the viewport, not to the view with its header, so the viewport has to map it
        // to the screen.
        connect(list, &QTreeView::customContextMenuRequested, this, [this, list, menu](const QPoint &at) {
            if (list == undecidedList_)
                EnableUndecidedActions();
            else
                EnableActionsOn(list, menu);
            menu->popup(list->viewport()->mapToGlobal(at));
        });
    }
    // The undecided list is left out: a double click there does nothing of its own.
    for (QTreeView *list : {freeList_, takenList_})
        connect(list, &QTreeView::doubleClicked, this, [this, list] { OpenFocusedName(list); });
    for (QTreeView *list : {freeList_, takenList_, undecidedList_})
        list->installEventFilter(this);
}

bool TResultTabs::eventFilter(QObject *watched, QEvent *event)
{
    // The list's own Ctrl+C copies only the focused cell.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // The filter compares the sender with the three lists, so a copy key pressed in another
        // watched object would pass through.
        for (QTreeView *list : {freeList_, takenList_, undecidedList_}) {
            if (watched == list) {
                CopyNames(SelectedNames(list), CopyNotice::Quiet);
                // Consumes the key, so the view's own copy cannot replace the clipboard text. That
                // holds with nothing selected too, and CopyNames then leaves the clipboard as it
                // was.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TResultTabs::ShowStatus(const QString &text)
{
    status_->setText(text);
}

void TResultTabs::ShowIdleStatus()
{
    status_->setText(status_->toolTip());
}

bool TResultTabs::TakenHidden() const
{
    return takenModel_->Hidden();
}

void TResultTabs::SetTabCaption(int tab, const QString &caption)
{
    tabs_->setTabText(tab, caption);
}

// Gives the selected rows in list order, each once, whatever order they were picked in: the ranges
// 5 to 6 and 2 to 2 come out as 2, 5, 6.
std::vector<int> TResultTabs::SelectedRows(const QTreeView *list)
{
    std::vector<int> rows;
    // A hidden list reports no rows here although its model still holds them, so nothing in it
    // counts as selected.
    if (list->model()->rowCount() == 0)
        return rows;
    // Read range by range: Ctrl+A over a long list is one range, not an
    // index for every cell.
    for (const QItemSelectionRange &range : list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges follow the order of the clicks, and two of them can cover different columns of one
    // row, hence the sort and then the removal of neighbours that repeat.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList TResultTabs::SelectedNames(const QTreeView *list)
{
    // The cast holds because BuildList gives each view its TResultListModel directly. A proxy
    // model in between would break both the cast and the row numbers.
    const auto &model = static_cast<const TResultListModel &>(*list->model());
    QStringList names;
    for (const int row : SelectedRows(list))
        names << model.ItemText(row, ResultColumn::Name);
    return names;
}

// The focused row need not be selected. An empty string means that there is none.
QString TResultTabs::FocusedName(QTreeView *list)
{
    const QModelIndex focused = list->currentIndex();
    if (!focused.isValid() || list->model()->rowCount() == 0)
        return {};
    return static_cast<const TResultListModel &>(*list->model()).ItemText(focused.row(), ResultColumn::Name);
}

void TResultTabs::EnableActionsOn(QTreeView *list, QMenu *menu)
{
    const bool enabled = !SelectedRows(list).empty();
    for (QAction *action : menu->actions())
        action->setEnabled(enabled);
}

void TResultTabs::EnableUndecidedActions()
{
    // Asking for selected names needs a selection, asking for all only a list that is not empty; a
    // run in progress switches both off.
    recheckFocused_->setEnabled(!running_ && !SelectedRows(undecidedList_).empty());
    recheckAll_->setEnabled(!running_ && undecidedModel_->Count() > 0);
}

void TResultTabs::RecheckUndecided(bool all)
{
    // The menu is shown without blocking, so a run may have begun after its actions were enabled.
    if (running_)
        return;
    const TResultListModel &list = *undecidedModel_;
    // The names are copied out before the signal, so a receiver that removes these rows from the
    // store does not disturb the list it was given.
    std::vector<std::string> names;
    // The names as they were asked: an IDN is shown in its own script beside it.
    if (all) {
        for (int row = 0; row < list.Count(); ++row)
            names.push_back(list.Row(row).domainName);
    } else {
        for (const int row : SelectedRows(undecidedList_))
            names.push_back(list.Row(row).domainName);
    }
    if (!names.empty())
        emit RecheckAsked(names);
}

void TResultTabs::OpenFocusedName(QTreeView *list)
{
    const QString name = FocusedName(list);
    if (name.isEmpty())
        return;
    // A name on the free list opens its registration window at once; one on the taken list opens
    // its site only after a question.
    if (list == freeList_) {
        OpenRegisterWindow(name);
    } else if (MessageBox::Question(this, tr("      要在浏览器中打开 网站(") + name + tr(") 进行浏览吗？      "))) {
        OpenAddress(this, WebLinks::SiteOf(name));
    }
}

namespace {

// More windows or browser pages than this at once are opened only when the user agrees.
constexpr qsizetype kHandful = 5;

} // namespace

// The question comes only above kHandful: 5 names open directly, 6 ask first.
void TResultTabs::OpenRegisterWindows(const QStringList &names)
{
    if (names.size() > kHandful
        && !MessageBox::Question(
            this, tr("      要为 %1 个域名逐一打开注册窗口吗？      ").arg(GroupedNumber(names.size()))))
        return;
    for (const QString &name : names)
        OpenRegisterWindow(name);
}

void TResultTabs::OpenRegisterWindow(const QString &domainName)
{
    TForm_Register window;
    // Set before exec(), which returns only when the window is closed. For several names the
    // windows therefore come one after another, not side by side.
    window.TargetDomain = domainName;
    window.exec();
}

// addressOf is called once for each name and makes the address of its page, so the number asked
// about is the number of pages.
void TResultTabs::OpenInBrowser(const QStringList &names, QUrl (*addressOf)(const QString &))
{
    if (names.size() > kHandful
        && !MessageBox::Question(
            this, tr("      要在浏览器中打开 %1 个网页吗？      ").arg(GroupedNumber(names.size()))))
        return;
    for (const QString &name : names) {
        // One failure is told once, not once for every name left.
        if (!OpenAddress(this, addressOf(name)))
            return;
    }
}

void TResultTabs::OpenSearchEngine(WebSearch engine)
{
    // The search actions sit in the free list's menu, so that list's selection is the one used.
    const QStringList names = SelectedNames(freeList_);
    switch (engine) {
    case WebSearch::Google:
        OpenInBrowser(names, WebLinks::GoogleSearch);
        break;
    case WebSearch::Baidu:
        OpenInBrowser(names, WebLinks::BaiduSearch);
        break;
    case WebSearch::TrafficRank:
        OpenInBrowser(names, WebLinks::TrafficRank);
        break;
    }
}

void TResultTabs::CopyNames(const QStringList &names, CopyNotice notice)
{
    // Without names the clipboard keeps what it holds and no notice appears.
    if (names.isEmpty())
        return;
    // One name on each line, with no line break after the last.
    QGuiApplication::clipboard()->setText(names.join(QLatin1Char('\n')));
    switch (notice) {
    case CopyNotice::Quiet:
        break;
    case CopyNotice::Confirmed:
        MessageBox::Confirmation(this,
            names.size() == 1 ? tr("      域名已经被复制到剪贴板。      ")
                              : tr("      %1 个域名已经被复制到剪贴板。      ").arg(GroupedNumber(names.size())));
        break;
    }
}

// Every early exit, from an empty list to a failed write, leaves lastSaveFolder_ unchanged; only a
// finished save can move it.
void TResultTabs::SaveList(TResultListModel &list)
{
    if (list.Count() == 0) {
        MessageBox::Information(this, tr("        当前列表没有域名信息，保存操作取消。        "));
        return;
    }
    int format = 0;
    {
        // The inner block closes off the window's life before the file dialog opens, so the choice
        // is copied out first.
        TForm_Export window;
        window.exec();
        format = window.ExportFormat;
    }
    // Zero means that no format was chosen. The others are 1 for the detailed list, 2 for the word
    // library, 3 for CSV and 4 for JSON.
    if (format == 0)
        return;

    const QDateTime now = QDateTime::currentDateTime();
    const bool records = format == 3 || format == 4;
    const QString suffix = format == 3 ? QStringLiteral("csv")
        : format == 4                  ? QStringLiteral("json")
                                       : QStringLiteral("txt");
    // CSV and JSON take the list's default name with their suffix added, such as ".csv" for format
    // 3; formats 1 and 2 use the name just as ListExport gives it.
    const QString defaultName
        = (format == 2 ? ListExport::DefaultLibraryFileName(now) : ListExport::DefaultListFileName(now))
        + (records ? QLatin1Char('.') + suffix : QString());
    QFileDialog dialog(this, tr("保存域名列表"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(format == 3 ? tr("CSV 文件 (*.csv)")
            : format == 4            ? tr("JSON 文件 (*.json)")
                                     : tr("文本文件 (*.txt)"));
    // The dialog adds this to a name typed without a suffix, so "names" is saved as "names.csv"
    // for format 3.
    dialog.setDefaultSuffix(suffix);
    // Empty until a first save has succeeded; the dialog then picks its own starting folder.
    if (!lastSaveFolder_.isEmpty())
        dialog.setDirectory(lastSaveFolder_);
    dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();

    // Collected in one go after the dialog: rows that arrived meanwhile are in.
    std::string content;
    try {
        // Lives inside the try block, so the progress window is gone before the file is written or
        // a message box opens. Cancelling arrives as TWorkCancelled, when the content exists only
        // in memory.
        TProgressWindow progress(this, tr("正在保存域名列表..."));
        switch (format) {
        case 1:
            content = ListExport::DetailedList(
                list, window()->windowTitle(), QDateTime::currentDateTime(), progress.Callback());
            break;
        case 2:
            content = ListExport::WordLibrary(list, progress.Callback());
            break;
        case 3:
            content = ListExport::CsvList(list, progress.Callback());
            break;
        default:
            content = ListExport::JsonList(list, progress.Callback());
            break;
        }
    } catch (const TWorkCancelled &) {
        return; // nothing written
    }
    // The content is complete by now, and the atomic write keeps a failure from leaving a
    // half-written file under the chosen name.
    try {
        WriteFileAtomically(path, content);
    } catch (const TFileError &error) {
        MessageBox::Error(this, tr("        无法写入文件：%1（%2）        ").arg(path, FileErrorReason(error.code)));
        return;
    }
    // Kernel and device folders hang the file dialog or cannot be written:
    // the next save does not start there.
    const QString folder = QFileInfo(path).canonicalPath();
    // The canonical path has its links resolved, so a link that leads into one of these folders is
    // recognised too. The added slash keeps the match to whole folder names: "/dev" and "/dev/shm"
    // are refused, "/devel" is not.
    static const QStringList kSystemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
    if (!folder.isEmpty()
        && std::none_of(kSystemFolders.begin(), kSystemFolders.end(), [&folder](const QString &system) {
               return folder == system || folder.startsWith(system + QLatin1Char('/'));
           }))
        lastSaveFolder_ = folder;
    MessageBox::Information(this,
        format == 2 ? tr("        已经成功导出域名字典。        ") : tr("        已经成功导出域名列表。        "));
}

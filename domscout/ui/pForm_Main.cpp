/*
 * Builds the main window and handles what concerns the window as a whole: placement, tray menu,
 * settings, update check and shutdown. The constructor creates the panels and connects their
 * signals, and those of the search control, to this class, which carries requests from one to the
 * other. Caption texts are queued and written out by a short timer instead of at every signal. The
 * first showing defers the frame fitting and the resume question to the event loop. Closing stops
 * a run first and then shuts the search control down.
 */
#include "ui/pForm_Main.h"

#include "Version.h"
#include "engine/DataModule.h"
#include "engine/SearchControl.h"
#include "settings/DataFolder.h"
#include "ui/ChineseFont.h"
#include "ui/DomscoutApplication.h"
#include "ui/FormActivation.h"
#include "ui/GradientBand.h"
#include "ui/LinkBar.h"
#include "ui/MessageBox.h"
#include "ui/PinyinPanel.h"
#include "ui/RegistryView.h"
#include "ui/ResultTabs.h"
#include "ui/RulePanel.h"
#include "ui/RunCaptions.h"
#include "ui/WidgetNames.h"
#include "ui/pForm_ApplicationOption.h"
#include "update/UpdateChecker.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressDialog>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

// The data module is held by reference and has to outlive the window. The search control is
// created in the initialiser list because the caption and signal connections in the body need it.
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

    pages_ = Named(new QStackedWidget(this), "PCMain");
    auto *searchPage = Named(new QWidget(pages_), "TSSearch");
    auto *searchLayout = new QHBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(0);
    auto *left = new QWidget(searchPage);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    rulePanel_ = new TRulePanel(dm_, left);
    leftLayout->addWidget(rulePanel_);
    resultTabs_ = new TResultTabs(dm_, left);
    leftLayout->addWidget(resultTabs_, 1);
    searchLayout->addWidget(left, 1);
    pinyinPanel_ = new TPinyinPanel(searchPage);
    searchLayout->addWidget(pinyinPanel_);
    pages_->addWidget(searchPage);
    layout->addWidget(pages_, 1);
    linkBar_ = new TLinkBar(this);
    layout->addWidget(linkBar_);
    BuildTray();

    setWindowTitle(tr("Namorra - Tavrin |当前版本 ") + GetFileVersionText());
    MessageBox::SetApplicationTitle(ApplicationTitle());
    pages_->setCurrentIndex(0);

    // Single-shot, so the timer does not keep ticking while no caption waits. Signals 1 ms apart
    // can share one flush, about fifty of them in one interval.
    captionTimer_ = new QTimer(this);
    captionTimer_->setSingleShot(true);
    captionTimer_->setInterval(50);
    connect(captionTimer_, &QTimer::timeout, this, &TForm_Main::FlushCaptions);
    auto *captions = new TRunCaptions(dm_.Results(), *searchControl_, this);
    // The present state is handed over by hand, since the signal connected next reports only
    // changes that come after the connection.
    captions->SetTakenHidden(resultTabs_->TakenHidden());
    connect(resultTabs_, &TResultTabs::TakenHiddenChanged, captions, &TRunCaptions::SetTakenHidden);
    connect(captions, &TRunCaptions::StatusCaptionChanged, this,
        [this](const QString &text) { QueueCaption(StatusCaption, text); });
    connect(captions, &TRunCaptions::FreeTabCaptionChanged, this,
        [this](const QString &text) { QueueCaption(FreeTabCaption, text); });
    connect(captions, &TRunCaptions::TakenTabCaptionChanged, this,
        [this](const QString &text) { QueueCaption(TakenTabCaption, text); });
    connect(captions, &TRunCaptions::UnknownTabCaptionChanged, this,
        [this](const QString &text) { QueueCaption(UnknownTabCaption, text); });
    connect(
        captions, &TRunCaptions::TrayHintChanged, this, [this](const QString &text) { QueueCaption(TrayHint, text); });
    connect(searchControl_, &TSearchControl::ProgressChanged, this, &TForm_Main::ProgressArrived);
    connect(searchControl_, &TSearchControl::RunEnded, this, &TForm_Main::SearchEnded);
    connect(rulePanel_, &TRulePanel::StartClicked, this, &TForm_Main::StartFromRules);
    // False means that the window stays open; closeEvent passes true.
    connect(rulePanel_, &TRulePanel::StopClicked, this, [this] { StopSearch(false); });
    connect(resultTabs_, &TResultTabs::RecheckAsked, this, &TForm_Main::RecheckNames);
    connect(resultTabs_, &TResultTabs::RegistryViewAsked, this, &TForm_Main::ShowRegistryView);
    connect(linkBar_, &TLinkBar::UpdateCheckAsked, this, &TForm_Main::CheckForUpdateAsked);
    SetUpRunKeeping();
    SetUpUpdateCheck();

    // The window opens covering the work area; it is an ordinary window after.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // This sizes the inside of the window to the whole work area, without room for the frame.
        // FitFrameToWorkArea corrects it once the window has been shown.
        move(screen->availableGeometry().topLeft());
        resize(screen->availableGeometry().size());
    }
}

TForm_Main::~TForm_Main()
{
    // Members such as resultLog_ are destroyed before the base class deletes the child objects, so
    // the search control is shut down while they still exist. After a normal close this is the
    // second call; a window destroyed without closeEvent gets its shutdown only here.
    searchControl_->Shutdown();
}

QString TForm_Main::GetFileVersionText()
{
    return QStringLiteral(DOMSCOUT_VERSION_TEXT);
}

QWidget *TForm_Main::BuildToolbar()
{
    auto *toolbar
        = Named(new TGradientBand(QColor(3, 33, 152), QColor(117, 170, 249), Qt::Vertical, 0, this), "Panel2");
    // The fixed parts take 6 + 43 + 4 pixels for the button row and 2 for the green line, 55 of
    // the 57; the stretching row gets the other 2.
    toolbar->setFixedHeight(57);
    auto *outer = new QVBoxLayout(toolbar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 6, 4, 4);
    row->setSpacing(2);
    const auto button = [&](const QString &caption, const char *name, QStyle::StandardPixmap picture) {
        auto *b = Named(new QToolButton(toolbar), name);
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
    searchPageButton_ = button(tr("搜索域名"), "SpeedButton1", QStyle::SP_FileDialogContentsView);
    settingsButton_ = button(tr("系统设置"), "btnOption", QStyle::SP_FileDialogDetailedView);
    QToolButton *about = button(tr("关于我们"), "SpeedButton6", QStyle::SP_MessageBoxInformation);
    row->addStretch();
    outer->addLayout(row, 1);
    auto *greenLine = Named(new QWidget(toolbar), "Panel21");
    greenLine->setFixedHeight(2);
    greenLine->setStyleSheet(QStringLiteral("background: rgb(0, 160, 0);"));
    outer->addWidget(greenLine);

    connect(searchPageButton_, &QToolButton::clicked, this, &TForm_Main::ShowSearchPage);
    connect(settingsButton_, &QToolButton::clicked, this, &TForm_Main::OpenSettings);
    // The lambda looks up linkBar_ when the button is clicked. It has to, because the constructor
    // calls BuildToolbar before it creates the link bar, and the member is still null at this
    // point.
    connect(about, &QToolButton::clicked, this, [this] { linkBar_->OpenMakerSite(); });
    return toolbar;
}

void TForm_Main::BuildTray()
{
    trayIcon_ = new QSystemTrayIcon(this); // never shown; its hint is kept current
    trayIcon_->setObjectName(QStringLiteral("JvTrayIcon"));
    auto *menu = Named(new QMenu(this), "pmTray");
    QAction *hide = menu->addAction(tr("隐藏窗口"));
    hide->setObjectName(QStringLiteral("N10"));
    menu->addSeparator();
    QAction *restore = menu->addAction(tr("恢复窗口"));
    restore->setObjectName(QStringLiteral("N9"));
    connect(hide, &QAction::triggered, this, &TForm_Main::HideToTray);
    connect(restore, &QAction::triggered, this, &TForm_Main::BringToFront);
    // The tray icon does not take ownership of the menu; the window does, as its parent.
    trayIcon_->setContextMenu(menu);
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
    // Frame thickness on each side, as the distance between the outer and inner rectangles. A
    // frame of 8 pixels left, right and below and 31 on top leaves an inside of 1904 x 1001 in a
    // work area of 1920 x 1040.
    const QMargins decoration(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
        frame.bottom() - inside.bottom());
    // resize() sets the inside, hence the subtraction, while move() below places the corner of the
    // frame. On a very small screen the minimum size hint wins and the window may overlap the
    // edge.
    resize(work.size().shrunkBy(decoration).expandedTo(minimumSizeHint()));
    move(work.topLeft());
}

void TForm_Main::ShowSearchPage()
{
    if (running_)
        return;
    pages_->setCurrentIndex(0);
}

void TForm_Main::HideToTray()
{
    // Hidden in the minimised state, the window has to come back through showNormal(), as in
    // BringToFront; a plain show() would bring it back minimised.
    showMinimized();
    hide();
}

void TForm_Main::BringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void TForm_Main::OpenSettings()
{
    TForm_ApplicationOption dialog(dm_, this);
    dialog.exec();
}

void TForm_Main::ShowRegistryView()
{
    // registryView_ is a QPointer and turns null when the closed view deletes itself, so the next
    // call builds a new one. While a view is open, it is only brought to the front.
    if (!registryView_) {
        registryView_ = new TRegistryView([this] { return searchControl_->Registries(); }, this);
        registryView_->setAttribute(Qt::WA_DeleteOnClose);
    }
    registryView_->show();
    registryView_->raise();
    registryView_->activateWindow();
}

void TForm_Main::SetUpUpdateCheck()
{
    updateChecker_ = new TUpdateChecker(this);
    updateChecker_->setObjectName(QStringLiteral("auAutoUpgrader1"));
    // The checker gets its settings and all its connections before CheckUpdate() is called at the
    // end, so no answer can arrive unheard.
    updateChecker_->SetVersion(GetFileVersionText().toStdString());
    // A copy installed from a package is the package manager's to replace.
    const QString programFolder = QCoreApplication::applicationDirPath();
    updateChecker_->SetInstallsUpdates(IsPortableFolder(programFolder));
    updateChecker_->SetDownloadFolder(programFolder);
    connect(updateChecker_, &TUpdateChecker::NewVersionFound, this, [this](const QString &version) {
        // A new version is announced however the check was started, so the mark is dropped here;
        // left set, it would make a later quiet check speak up.
        manualUpdateCheck_ = false;
        if (!updateChecker_->InstallsUpdates()) {
            MessageBox::Information(
                this, tr("      发现新版本 %1。请用系统的软件包管理器升级本程序。      ").arg(version));
            return;
        }
        if (!MessageBox::Question(this, tr("      发现新版本 %1，要现在下载并升级吗？      ").arg(version)))
            return;
        // The range 0 to 0 shows a busy bar until the first DownloadProgress brings a total.
        auto *progress = new QProgressDialog(tr("正在下载新版本..."), QString(), 0, 0, this);
        progress->setObjectName(QStringLiteral("UpdateProgress"));
        progress->setAttribute(Qt::WA_DeleteOnClose);
        // Without this, QProgressDialog would hold itself back for its default of four seconds.
        progress->setMinimumDuration(0);
        // With the dialog as context object the connection ends when the dialog is deleted, so the
        // captured pointer is not used after that.
        connect(updateChecker_, &TUpdateChecker::DownloadProgress, progress, [progress](int done, int total) {
            progress->setMaximum(total);
            progress->setValue(done);
        });
        connect(updateChecker_, &TUpdateChecker::DownloadFinished, progress, &QProgressDialog::close);
        progress->show();
        updateChecker_->Download();
    });
    connect(updateChecker_, &TUpdateChecker::UpToDate, this, [this] {
        // exchange() reads the mark and clears it in one step, so one request by the user gets one
        // answer and the check at start-up stays silent.
        if (std::exchange(manualUpdateCheck_, false))
            MessageBox::Plain(this, tr("       当前版本已经是最新版本，多谢使用。       "));
    });
    // The check at start-up fails quietly; one the user asked for says why.
    connect(updateChecker_, &TUpdateChecker::CheckFailed, this, [this](const QString &reason) {
        if (std::exchange(manualUpdateCheck_, false))
            MessageBox::Error(this, tr("       无法检查新版本：%1       ").arg(reason));
    });
    connect(updateChecker_, &TUpdateChecker::DownloadFinished, this, &TForm_Main::UpdateInstalled);
    if (CheckUpdatesAtStart)
        updateChecker_->CheckUpdate();
    if (RefreshRdapBootstrapAtStart) {
        // The run configuration is filled only to obtain the proxy, so that the refresh uses the
        // one from the settings.
        RunConfig settings;
        dm_.ApplySettings(settings);
        rdapRefresher_.Start(dm_.DataFolderPath(), settings.proxy);
    }
}

void TForm_Main::CheckForUpdateAsked()
{
    // Set before the check starts, because the handlers for its result read it to decide whether
    // to show a message.
    manualUpdateCheck_ = true;
    updateChecker_->CheckUpdate();
}

void TForm_Main::UpdateInstalled(bool ok, const QString &problem)
{
    if (ok)
        MessageBox::Information(this, tr("       新版本已经安装，重新启动程序后生效。       "));
    else
        MessageBox::Error(this, tr("       升级没有完成，程序文件都保持原样：%1       ").arg(problem));
}

void TForm_Main::changeEvent(QEvent *event)
{
    // ActivationChange is sent on losing activation as well as on gaining it; isActiveWindow()
    // lets only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        NoteFormActivated(this);
    QWidget::changeEvent(event);
}

void TForm_Main::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event also comes when the window returns from hiding, so placed_ and resumeOffered_
    // limit these two steps to the first one. The zero timers run them from the event loop, with
    // the fitting queued ahead of the question.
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
        // Deferred so that the modal message does not run its own event loop inside the show
        // event.
        QTimer::singleShot(0, this, [this] {
            MessageBox::Plain(this, tr("      保存的代理服务器密码已无法读取，请在系统设置中重新输入。      "));
        });
    }
}

void TForm_Main::closeEvent(QCloseEvent *event)
{
    // The run is stopped before the shutdown, and the close is accepted whatever comes of it. A
    // false result from Shutdown() is kept for WorkersStuck(), which can be asked once the window
    // has closed.
    if (running_)
        StopSearch(true);
    workersStuck_ = !searchControl_->Shutdown();
    event->accept();
}

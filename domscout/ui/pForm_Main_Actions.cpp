// What the user does with listed names: popup menus, registrars, web
// searches, the clipboard, saving lists, links and the update check.
#include "ui/pForm_Main.h"

#include "checkers/TextTools.h"
#include "engine/ListExport.h"
#include "engine/UpdateChecker.h"
#include "engine/WebLinks.h"
#include "engine/pDM_Common.h"
#include "resources/MakerInfo.h"
#include "settings/AtomicFile.h"
#include "settings/DataFolder.h"
#include "settings/IniFile.h"
#include "ui/MessageBox.h"
#include "ui/OpenAddress.h"
#include "ui/ProgressWindow.h"
#include "ui/pForm_Export.h"
#include "ui/pForm_Register.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <utility>

// Creates the menus of the three result lists once and connects their items. ListView1 to
// ListView3 have to exist by then. Whether an item is enabled is worked out anew each time its
// menu is opened.
void TForm_Main::BuildPopupMenus()
{
    pmUnReg = new QMenu(this);
    pmUnReg->setObjectName(QStringLiteral("pmUnReg"));
    const auto item = [](QMenu *menu, const QString &caption, const char *name) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    N1 = item(pmUnReg, tr("注册当前选定的域名"), "N1");
    pmUnReg->addSeparator();
    Google1 = item(pmUnReg, tr("通过 Google 了解域名名称的含义"), "Google1");
    Baidu1 = item(pmUnReg, tr("通过 Baidu 了解域名名称的含义"), "Baidu1");
    Alexa1 = item(pmUnReg, tr("了解在 Alexa 上面的排名状况"), "Alexa1");
    pmUnReg->addSeparator();
    N3 = item(pmUnReg, tr("复制当前域名到剪贴板"), "N3");
    connect(N1, &QAction::triggered, this, &TForm_Main::N1Click);
    // The numbers select the branch in N3Click: 1 to 3 open a web page, and 4 falls to its
    // default, which copies the name.
    connect(Google1, &QAction::triggered, this, [this] { N3Click(1); });
    connect(Baidu1, &QAction::triggered, this, [this] { N3Click(2); });
    connect(Alexa1, &QAction::triggered, this, [this] { N3Click(3); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(4); });

    pmReg = new QMenu(this);
    pmReg->setObjectName(QStringLiteral("pmReg"));
    N4 = item(pmReg, tr("打开当前选择的网站"), "N4");
    N8 = item(pmReg, tr("了解本域名的详细注册情况"), "N8");
    pmReg->addSeparator();
    N6 = item(pmReg, tr("复制当前域名到剪贴板"), "N6");
    connect(N4, &QAction::triggered, this, &TForm_Main::N4Click);
    connect(N8, &QAction::triggered, this, &TForm_Main::N8Click);
    connect(N6, &QAction::triggered, this, &TForm_Main::N6Click);

    for (QTreeView *list : {ListView1, ListView2}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scroll area such as a tree view the point is given in viewport coordinates, so it
        // is mapped through viewport(); mapping it through the list itself would shift the menu by
        // the height of the header. The items are updated first because popup() shows the menu and
        // returns at once.
        connect(list, &QTreeView::customContextMenuRequested, this, [this, list](const QPoint &at) {
            QMenu *menu = list == ListView1 ? pmUnReg : pmReg;
            list == ListView1 ? pmUnRegPopup() : pmRegPopup();
            menu->popup(list->viewport()->mapToGlobal(at));
        });
        // The index sent with the signal is dropped; the handler takes the list and reads its
        // current row.
        connect(list, &QTreeView::doubleClicked, this, [this, list] { ListView1DblClick(list); });
    }

    // The undecided names can be asked again, the selected one or all.
    pmUnknown = new QMenu(this);
    pmUnknown->setObjectName(QStringLiteral("pmUnknown"));
    N11 = item(pmUnknown, tr("重新查询当前选定的域名"), "N11");
    N12 = item(pmUnknown, tr("重新查询列表中全部的域名"), "N12");
    connect(N11, &QAction::triggered, this, [this] { RecheckUndecided(false); });
    connect(N12, &QAction::triggered, this, [this] { RecheckUndecided(true); });
    ListView3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView3, &QTreeView::customContextMenuRequested, this, [this](const QPoint &at) {
        pmUnknownPopup();
        pmUnknown->popup(ListView3->viewport()->mapToGlobal(at));
    });
}

void TForm_Main::pmUnknownPopup()
{
    // The enabled state of the start button stands for "no run is going on"; RecheckUndecided uses
    // the same test.
    const bool idle = btStart->isEnabled();
    N11->setEnabled(idle && !FocusedName(ListView3).isEmpty());
    N12->setEnabled(idle && dm_.Results().UnknownList().Count() > 0);
}

void TForm_Main::RecheckUndecided(bool all)
{
    // Tested again here because the state may have changed while the menu was open.
    if (!btStart->isEnabled())
        return;
    // The recheck takes its settings from the controls as they are now; only the names are added
    // to them.
    RunConfig config = RunConfigFromControls();
    const TResultListModel &list = dm_.Results().UnknownList();
    if (all) {
        // The names are copied into the configuration before StartRun, so the run does not depend
        // on the rows staying in the list.
        for (int row = 0; row < list.Count(); ++row)
            config.recheckNames.push_back(list.Row(row).DomainName);
    } else if (!FocusedName(ListView3).isEmpty()) {
        // The name as it was asked: an IDN is shown in its own script beside it.
        config.recheckNames.push_back(list.Row(ListView3->currentIndex().row()).DomainName);
    }
    // Reached with no names when the list is empty or when no row is focused in the single-name
    // case.
    if (config.recheckNames.empty())
        return;
    StartRun(config);
}

QString TForm_Main::FocusedName(QTreeView *list) const
{
    // Returns the text shown in the first column of the current row, whichever column was clicked.
    // An empty string means that no row is focused, and the callers take it as nothing to do.
    const QModelIndex focused = list->currentIndex();
    if (!focused.isValid() || list->model()->rowCount() == 0)
        return {};
    return list->model()->index(focused.row(), 0).data().toString();
}

void TForm_Main::pmUnRegPopup()
{
    // Each item of this menu works on the focused name, so one flag serves them all.
    const bool enabled = !FocusedName(ListView1).isEmpty();
    for (QAction *action : {N1, Google1, Baidu1, Alexa1, N3})
        action->setEnabled(enabled);
}

void TForm_Main::pmRegPopup()
{
    const bool enabled = !FocusedName(ListView2).isEmpty();
    for (QAction *action : {N4, N8, N6})
        action->setEnabled(enabled);
}

void TForm_Main::ListView1DblClick(QTreeView *list)
{
    const QString name = FocusedName(list);
    if (name.isEmpty())
        return;
    // Only a list whose Tag property is 1 leads to the registration window. A list without the
    // property reads as 0 and gets the question about opening the site instead.
    if (list->property("Tag").toInt() == 1) {
        OpenRegisterWindow(name);
    } else if (MessageBox::Question(this, tr("      要在浏览器中打开 网站(") + name + tr(") 进行浏览吗？      "))) {
        OpenAddress(this, WebLinks::SiteOf(name));
    }
}

void TForm_Main::OpenRegisterWindow(const QString &domainName)
{
    TForm_Register window;
    // The window is constructed without a name, so the domain has to be set before exec(), which
    // returns only when the window is closed.
    window.TargetDomain = domainName;
    window.exec();
}

void TForm_Main::N1Click()
{
    const QString name = FocusedName(ListView1);
    if (!name.isEmpty())
        OpenRegisterWindow(name);
}

void TForm_Main::N3Click(int tag)
{
    // This handler serves the menu of ListView1 only; N6Click copies from ListView2.
    const QString name = FocusedName(ListView1);
    if (name.isEmpty())
        return;
    switch (tag) {
    case 1:
        OpenAddress(this, WebLinks::GoogleSearch(name));
        break;
    case 2:
        OpenAddress(this, WebLinks::BaiduSearch(name));
        break;
    case 3:
        OpenAddress(this, WebLinks::TrafficRank(name));
        break;
    default:
        QGuiApplication::clipboard()->setText(name);
        MessageBox::Confirmation(this, tr("      域名已经被复制到剪贴板。      "));
        break;
    }
}

void TForm_Main::N4Click()
{
    const QString name = FocusedName(ListView2);
    if (!name.isEmpty())
        OpenAddress(this, WebLinks::SiteOf(name));
}

void TForm_Main::N8Click()
{
    const QString name = FocusedName(ListView2);
    if (!name.isEmpty())
        OpenAddress(this, WebLinks::WebWhois(name));
}

void TForm_Main::N6Click()
{
    const QString name = FocusedName(ListView2);
    if (name.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(name);
    MessageBox::Confirmation(this, tr("      域名已经被复制到剪贴板。      "));
}

void TForm_Main::Button4Click()
{
    // Trimmed first, so an entry made only of blanks counts as empty and the trimmed name goes
    // into the address.
    const QString name = TrimBlanks(Edit3->text());
    if (name.isEmpty()) {
        MessageBox::Plain(this, tr("     请先输入您要进行查询的域名全称，例如abc.com等。     "));
        Edit3->setFocus();
        return;
    }
    OpenAddress(this, WebLinks::WebWhois(name));
}

void TForm_Main::Label11Click()
{
    SaveList(dm_.Results().FreeList());
}

void TForm_Main::Label14Click()
{
    SaveList(dm_.Results().TakenList());
}

// Saves a list in four steps: ask for the format, ask for the path, build the whole text in
// memory, then write it. Leaving either dialog, or cancelling the progress window, ends the method
// before a file is touched. The list may grow while the dialogs are open, since it is read only
// after them.
void TForm_Main::SaveList(TResultListModel &list)
{
    if (list.Count() == 0) {
        MessageBox::Information(this, tr("        当前列表没有域名信息，保存操作取消。        "));
        return;
    }
    int format = 0;
    {
        // The inner block destroys the format window before the file dialog opens. A cancelled
        // window leaves 0 in ExportFormat, and the method then returns.
        TForm_Export window;
        window.exec();
        format = window.ExportFormat;
    }
    if (format == 0)
        return;

    // This time serves only the suggested file name; the detailed list takes a fresh one when it
    // is built, as the dialog may stay open for long.
    const QDateTime now = QDateTime::currentDateTime();
    // Formats 3 and 4 add their suffix to the suggested name here, so CSV gives the default list
    // name plus ".csv". Formats 1 and 2 use the name as ListExport returns it.
    const bool records = format == 3 || format == 4;
    const QString suffix = format == 3 ? QStringLiteral("csv")
        : format == 4                  ? QStringLiteral("json")
                                       : QStringLiteral("txt");
    const QString defaultName
        = (format == 2 ? ListExport::DefaultLibraryFileName(now) : ListExport::DefaultListFileName(now))
        + (records ? QLatin1Char('.') + suffix : QString());
    QFileDialog dialog(this, tr("保存域名列表"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(format == 3 ? tr("CSV 文件 (*.csv)")
            : format == 4            ? tr("JSON 文件 (*.json)")
                                     : tr("文本文件 (*.txt)"));
    // Added by the dialog when the user types a name without a suffix: "names" becomes
    // "names.json" for format 4.
    dialog.setDefaultSuffix(suffix);
    if (!LastSaveFolder.isEmpty())
        dialog.setDirectory(LastSaveFolder);
    dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();

    // Collected in one go after the dialog: rows that arrived meanwhile are in.
    std::string content;
    try {
        // Declared inside the try block, so the progress window is gone before the file is written
        // or a message appears. A cancel arrives as TWorkCancelled, thrown out of the export call.
        TProgressWindow progress(this, tr("正在保存域名列表..."));
        switch (format) {
        case 1:
            content = ListExport::DetailedList(list, windowTitle(), QDateTime::currentDateTime(), progress.Callback());
            break;
        case 2:
            content = ListExport::WordLibrary(list, progress.Callback());
            break;
        case 3:
            content = ListExport::CsvList(list, progress.Callback());
            break;
        // Only format 4 gets here: 0 has returned above and 1 to 3 have their own cases.
        default:
            content = ListExport::JsonList(list, progress.Callback());
            break;
        }
    } catch (const TWorkCancelled &) {
        return; // nothing written
    }
    try {
        // On failure the method ends before LastSaveFolder is changed, so the next save starts
        // where it would have started anyway.
        WriteFileAtomically(path, content);
    } catch (const TFileError &error) {
        MessageBox::Error(this, tr("        无法写入文件：%1（%2）        ").arg(path, FileErrorReason(error.code)));
        return;
    }
    // Kernel and device folders hang the file dialog or cannot be written:
    // the next save does not start there.
    const QString folder = QFileInfo(path).canonicalPath();
    static const QStringList kSystemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
    // canonicalPath() resolves symbolic links, so a link that leads into one of these folders is
    // recognised as well. It is empty when the path cannot be resolved, and the remembered folder
    // then stays.
    if (!folder.isEmpty()
        && std::none_of(kSystemFolders.begin(), kSystemFolders.end(), [&folder](const QString &system) {
               // The added slash keeps the match to whole folder names: "/dev/shm" is caught,
               // while "/devel" is not.
               return folder == system || folder.startsWith(system + QLatin1Char('/'));
           }))
        LastSaveFolder = folder;
    MessageBox::Information(this,
        format == 2 ? tr("        已经成功导出域名字典。        ") : tr("        已经成功导出域名列表。        "));
}

void TForm_Main::SpeedButton6Click()
{
    OpenAddress(this, QUrl(QString::fromLatin1(kMakerSite)));
}

void TForm_Main::Label10Click()
{
    SpeedButton6Click();
}

void TForm_Main::Label4Click()
{
    OpenAddress(this, QUrl(QString::fromLatin1(kMakerContact)));
}

void TForm_Main::SetUpUpdateCheck()
{
    auAutoUpgrader1 = new TUpdateChecker(this);
    auAutoUpgrader1->setObjectName(QStringLiteral("auAutoUpgrader1"));
    // Version, install setting, folder and connections are all in place before CheckUpdate() is
    // called further down.
    auAutoUpgrader1->SetVersion(GetFileVersionText().toStdString());
    // A copy installed from a package is the package manager's to replace.
    const QString programFolder = QCoreApplication::applicationDirPath();
    auAutoUpgrader1->SetInstallsUpdates(IsPortableFolder(programFolder));
    auAutoUpgrader1->SetDownloadFolder(programFolder);
    connect(auAutoUpgrader1, &TUpdateChecker::NewVersionFound, this, [this](const QString &version) {
        // Cleared because a new version is announced for both kinds of check, and a mark left
        // behind would give a voice to a later quiet one.
        manualUpdateCheck_ = false;
        if (!auAutoUpgrader1->InstallsUpdates()) {
            MessageBox::Information(
                this, tr("      发现新版本 %1。请用系统的软件包管理器升级本程序。      ").arg(version));
            return;
        }
        if (!MessageBox::Question(this, tr("      发现新版本 %1，要现在下载并升级吗？      ").arg(version)))
            return;
        // Minimum and maximum are both 0, which shows a busy bar; the first DownloadProgress sets
        // the real total, and 300 of 1000 then shows as 30 percent.
        auto *progress = new QProgressDialog(tr("正在下载新版本..."), QString(), 0, 0, this);
        progress->setObjectName(QStringLiteral("UpdateProgress"));
        progress->setAttribute(Qt::WA_DeleteOnClose);
        progress->setMinimumDuration(0);
        // These two connections belong to one download: the dialog is their receiver, and they
        // vanish when closing it deletes it.
        connect(auAutoUpgrader1, &TUpdateChecker::DownloadProgress, progress, [progress](int done, int total) {
            progress->setMaximum(total);
            progress->setValue(done);
        });
        connect(auAutoUpgrader1, &TUpdateChecker::DownloadFinished, progress, &QProgressDialog::close);
        progress->show();
        auAutoUpgrader1->Download();
    });
    connect(auAutoUpgrader1, &TUpdateChecker::UpToDate, this, [this] {
        // Reads and clears the mark together, so the message answers exactly one request by the
        // user.
        if (std::exchange(manualUpdateCheck_, false))
            MessageBox::Plain(this, tr("       当前版本已经是最新版本，多谢使用。       "));
    });
    // The check at start-up fails quietly; one the user asked for says why.
    connect(auAutoUpgrader1, &TUpdateChecker::CheckFailed, this, [this](const QString &reason) {
        if (std::exchange(manualUpdateCheck_, false))
            MessageBox::Error(this, tr("       无法检查新版本：%1       ").arg(reason));
    });
    // Connected once for the life of the window, apart from the dialog's own connection, and
    // called after success and failure alike.
    connect(auAutoUpgrader1, &TUpdateChecker::DownloadFinished, this, &TForm_Main::auAutoUpgrader1FileDone);
    if (CheckUpdatesAtStart)
        auAutoUpgrader1->CheckUpdate();
    if (RefreshRdapBootstrapAtStart) {
        // A temporary configuration, filled from the settings just to pass their proxy on to the
        // refresher.
        RunConfig settings;
        dm_.ApplySettings(settings);
        rdapRefresher_.Start(dm_.DataFolderPath(), settings.proxy);
    }
}

void TForm_Main::Label27Click()
{
    // The mark goes up before the check begins; otherwise a result could be taken for that of the
    // quiet check at start-up.
    manualUpdateCheck_ = true;
    auAutoUpgrader1->CheckUpdate();
}

void TForm_Main::auAutoUpgrader1FileDone(bool ok, const QString &problem)
{
    if (ok)
        MessageBox::Information(this, tr("       新版本已经安装，重新启动程序后生效。       "));
    else
        MessageBox::Error(this, tr("       升级没有完成，程序文件都保持原样：%1       ").arg(problem));
}

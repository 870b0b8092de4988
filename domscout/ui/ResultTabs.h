#pragma once

#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class QLabel;
class QMenu;
class QTabBar;
class QTreeView;
class QUrl;
class TDM_Common;
class TResultListModel;

// The results of the runs: the status line over three tabs (free, taken,
// undecided), each list with its popup menu and its save link.
class TResultTabs : public QWidget {
    Q_OBJECT

public:
    explicit TResultTabs(TDM_Common &dm, QWidget *parent = nullptr);

    void ShowStatus(const QString &text);
    // The status line as it is between runs.
    void ShowIdleStatus();
    // The caption of tab `tab` (0 free, 1 taken, 2 undecided).
    void SetTabCaption(int tab, const QString &caption);
    // While a run goes the undecided names cannot be asked again.
    void SetRunning(bool running) { running_ = running; }
    // Whether the taken list hides its rows (they are kept either way).
    bool TakenHidden() const;

protected:
    // Ctrl+C on a list copies the names of its selected rows.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void RegistryViewAsked();
    void TakenHiddenChanged(bool hidden);
    // The user asks for these undecided names to be checked again.
    void RecheckAsked(const std::vector<std::string> &names);

private:
    enum class WebSearch { Google, Baidu, TrafficRank };

    QWidget *BuildHeader();
    // A page of the stack: a sunken bar with `caption`, to which the caller
    // adds its links, over a list the caller adds to the returned layout.
    QVBoxLayout *AddPage(const char *name, const QString &caption, QHBoxLayout **barLayout);
    QTreeView *BuildList(TResultListModel &model, int tag, const char *name);
    void BuildPopupMenus();
    // The rows the user selected, in the list's order.
    static std::vector<int> SelectedRows(const QTreeView *list);
    // The full names of the selected rows, as the list shows them.
    static QStringList SelectedNames(const QTreeView *list);
    // The full name of the focused row, or nothing.
    static QString FocusedName(QTreeView *list);
    // The menu's actions act on the selected names: without one they are off.
    void EnableActionsOn(QTreeView *list, QMenu *menu);
    void EnableUndecidedActions();
    void RecheckUndecided(bool all);
    // A double click: registers a free name, opens the site of a taken one.
    void OpenFocusedName(QTreeView *list);
    // One window after the other, one for each name.
    void OpenRegisterWindows(const QStringList &names);
    void OpenRegisterWindow(const QString &domainName);
    // Hands the browser one address for each name; more than a handful of
    // pages are opened only when the user agrees.
    void OpenInBrowser(const QStringList &names, QUrl (*addressOf)(const QString &));
    void OpenSearchEngine(WebSearch engine);
    // Puts the names on the clipboard, one a line; the menu's copy says so.
    enum class CopyNotice { Quiet, Confirmed };
    void CopyNames(const QStringList &names, CopyNotice notice);
    void SaveList(TResultListModel &list);

    TDM_Common &dm_;
    bool running_ = false;
    QLabel *status_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    TResultListModel *freeModel_ = nullptr;
    TResultListModel *takenModel_ = nullptr;
    TResultListModel *undecidedModel_ = nullptr;
    QTreeView *freeList_ = nullptr;
    QTreeView *takenList_ = nullptr;
    QTreeView *undecidedList_ = nullptr;
    QMenu *freeMenu_ = nullptr;
    QMenu *takenMenu_ = nullptr;
    QMenu *undecidedMenu_ = nullptr;
    QAction *recheckFocused_ = nullptr;
    QAction *recheckAll_ = nullptr;
    // The save dialog opens where it was last.
    QString lastSaveFolder_;
};

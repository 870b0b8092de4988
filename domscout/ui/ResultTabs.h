#pragma once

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
    QTreeView *BuildList(TResultListModel &model, int tag, const char *name, const std::vector<int> &widths);
    void BuildPopupMenus();
    // The full name of the focused row, or nothing.
    static QString FocusedName(QTreeView *list);
    // The menu's actions act on the focused name: without one they are off.
    void EnableActionsOn(QTreeView *list, QMenu *menu);
    void EnableUndecidedActions();
    void RecheckUndecided(bool all);
    // A double click: registers a free name, opens the site of a taken one.
    void OpenFocusedName(QTreeView *list);
    void OpenRegisterWindow(const QString &domainName);
    void OpenSearchEngine(WebSearch engine);
    void CopyFocusedName(QTreeView *list);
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

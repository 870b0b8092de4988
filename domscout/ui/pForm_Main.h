#pragma once

#include "engine/RdapBootstrapFile.h"
#include "engine/RegistryWaits.h"
#include "engine/ResultLog.h"
#include "engine/RunConfig.h"

#include <QPointer>
#include <QWidget>

#include <vector>

struct TRunState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QSystemTrayIcon;
class QTabBar;
class QToolButton;
class QTimer;
class QTreeView;
class TDM_Common;
class TRegistryView;
class TSearchControl;
class TUpdateChecker;
class QAction;
class QMenu;
class TResultListModel;

// The main window of domscout: toolbar, rule panel, result lists, pinyin
// panel and link bar. Behaviour that needs no screen lives in the data
// module and the run control; this class reads its controls into them.
class TForm_Main : public QWidget {
    Q_OBJECT

public:
    explicit TForm_Main(TDM_Common &dataModule, QWidget *parent = nullptr);
    ~TForm_Main() override;

    TSearchControl &SearchControl() { return *searchControl_; }

    // Search run.
    void btStartClick();
    // Starts a run over `config` (validated); the rule panel waits meanwhile.
    void StartRun(const RunConfig &config);
    // At start-up: asks whether to go on with a run the last session left
    // unfinished, and does.
    void OfferResume();
    // Which run a saved state holds, for the start-up question: its mode
    // and source, its extensions and how many names it has filed.
    QString DescribeRun(const TRunState &state, size_t filed) const;
    QString StatePath() const;
    QString ResultLogPath() const;
    // Asks the undecided names again: the focused one, or all of them.
    void RecheckUndecided(bool all);
    void pmUnknownPopup();
    void btStopClick();
    // Opens the registries of the run (or brings them to the front).
    void RegistryViewButtonClick();
    void StopSearch(bool closing);
    void DisableRulePanel();
    void EnableRulePanel();

    // Rule panel.
    void cbSortChange();
    void cbKindChange();
    void Button1Click();
    // Takes `path` as the dictionary file: path, hint and word count.
    void UseDictionaryFile(const QString &path);
    void btListClick();
    void Button3Click();
    void SBExtListClick();
    void acShowExtListExecute();

    // Result list actions.
    void ListView1DblClick(QTreeView *list);
    void pmUnRegPopup();
    void pmRegPopup();
    void N1Click();
    void N3Click(int tag);
    void N4Click();
    void N8Click();
    void N6Click();
    void Button4Click();
    void OpenRegisterWindow(const QString &domainName);

    // Saving.
    void Label11Click();
    void Label14Click();
    void SaveList(TResultListModel &list);

    // Links and the update check.
    void SpeedButton6Click();
    void Label10Click();
    void Label4Click();
    void Label27Click();
    void auAutoUpgrader1FileDone(bool ok, const QString &problem);
    TUpdateChecker &UpdateChecker() { return *auAutoUpgrader1; }

    // Pinyin panel.
    void Button2Click();
    void Button5Click();

    // Frame.
    void N10Click();
    void N9Click();
    void btnOptionClick();
    void SpeedButton1Click();
    void ListView1ColumnClick(QTreeView *list, int column);
    static QString GetFileVersionText();
    // Whether a new window looks for a newer version at once (tests turn it off).
    static inline bool CheckUpdatesAtStart = true;
    // Whether a new window refreshes the RDAP bootstrap when it is a week old (tests turn it off).
    static inline bool RefreshRdapBootstrapAtStart = true;
    // After the window closed: a check worker is still stuck in a system call
    // that cannot be cut, and destroying the window would wait for it.
    bool WorkersStuck() const { return workersStuck_; }
    // Shows the window restored, on top and active (from the tray, or when
    // the program is started a second time for the same data folder).
    void BringToFront();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The message with a line on the names the run skipped, when it skipped any.
    QString WithSkippedNote(const QString &message) const;
    // The three counts of the run, as a line of the end message.
    QString CountsLine() const;
    // The run the rule panel and the settings describe.
    RunConfig RunConfigFromControls();
    void FitFrameToWorkArea();
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUpRunKeeping();
    void KeepRecordsOfRun(bool askingAgain);
    QWidget *BuildToolbar();
    QWidget *BuildRuleArea();
    QWidget *BuildRulePanel();
    QWidget *BuildResultArea();
    QWidget *BuildPinyinPanel();
    QWidget *BuildLinkBar();
    void BuildPopupMenus();
    void SetUpUpdateCheck();
    // The full name of the focused row, or nothing.
    QString FocusedName(QTreeView *list) const;
    QTreeView *BuildList(TResultListModel &model, int tag, const std::vector<int> &widths);
    void SearchEnded(bool stopped);
    // A run has started: the status line's notes start over with what is
    // known at once (too few workers).
    void BeginRunNotes(const RunConfig &config);
    // A progress tick: the line, and the route problems not yet said.
    void ProgressArrived(const QString &text);
    // Results can arrive thousands of times a second; the captions they
    // change are shown at most every 50 ms, and at once where a step needs it.
    enum Caption {
        StatusCaption,
        FreeTabCaption,
        TakenTabCaption,
        UnknownTabCaption,
        TrayHint,
        ProgressLine,
        CaptionCount
    };
    void QueueCaption(Caption which, const QString &text);
    void FlushCaptions();

    TDM_Common &dm_;
    TSearchControl *searchControl_;
    QString pendingCaptions_[CaptionCount];
    bool captionPending_[CaptionCount] = {};
    QTimer *captionTimer_ = nullptr;
    // What the status line says for the whole run after its progress: too
    // few workers, routes that failed their canary.
    QStringList runNotes_;
    TRouteProblemsSaid problemsSaid_;

public:
    // The extension selector while it is open (it deletes itself on closing).
    QPointer<QWidget> OpenExtList;

public:
    // Controls, named as the rest of the program and the tests know them.
    QWidget *Panel1 = nullptr;
    QLineEdit *EditPrefix = nullptr;
    QComboBox *cbSort = nullptr;
    QStackedWidget *PCContent = nullptr;
    QWidget *tsFirst = nullptr;
    QWidget *tsSecond = nullptr;
    QWidget *tsThird = nullptr;
    QWidget *tsFour = nullptr;
    QComboBox *cbKind = nullptr;
    QPushButton *btList = nullptr;
    QSpinBox *UpDownLen = nullptr;
    QLineEdit *EditLen = nullptr;
    QSpinBox *UpDownRepeat = nullptr;
    QLineEdit *EditRepeat = nullptr;
    QLineEdit *EditLib = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *Label18 = nullptr;
    QSpinBox *UpDownRepeat2 = nullptr;
    QLineEdit *EditRepeat2 = nullptr;
    QPushButton *Button3 = nullptr;
    QSpinBox *UpDown1 = nullptr;
    QLineEdit *EditRepeat3 = nullptr;
    QLineEdit *edtDomainName = nullptr;
    QLineEdit *EditNext = nullptr;
    QLineEdit *EditExt = nullptr;
    QToolButton *SBExtList = nullptr;
    QPushButton *btStart = nullptr;
    QPushButton *btStop = nullptr;
    QLabel *lbStatus = nullptr;
    QToolButton *RegistryViewButton = nullptr;
    QPointer<TRegistryView> RegistryView; // while open
    QTabBar *JvTabBar1 = nullptr;
    QStackedWidget *PCMain = nullptr;
    QStackedWidget *PCSearch = nullptr;
    QTreeView *ListView1 = nullptr;
    QTreeView *ListView2 = nullptr;
    QTreeView *ListView3 = nullptr; // the names that could not be decided
    QCheckBox *CheckBox1 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label16 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *btnOption = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button5 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPushButton *Button4 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label27 = nullptr;
    QLabel *Label10 = nullptr;
    QSystemTrayIcon *JvTrayIcon = nullptr;
    QMenu *pmTray = nullptr;
    QMenu *pmUnReg = nullptr;
    QAction *N1 = nullptr;
    QAction *Google1 = nullptr;
    QAction *Baidu1 = nullptr;
    QAction *Alexa1 = nullptr;
    QAction *N3 = nullptr;
    QMenu *pmReg = nullptr;
    QAction *N4 = nullptr;
    QAction *N8 = nullptr;
    QAction *N6 = nullptr;
    QMenu *pmUnknown = nullptr;
    QAction *N11 = nullptr;
    QAction *N12 = nullptr;
    TUpdateChecker *auAutoUpgrader1 = nullptr;
    TRdapBootstrapRefresher rdapRefresher_;
    TResultLog resultLog_;
    bool manualUpdateCheck_ = false;
    bool workersStuck_ = false;
    bool placed_ = false;
    bool resumeOffered_ = false;
    // The save dialog opens where it was last.
    QString LastSaveFolder;
};

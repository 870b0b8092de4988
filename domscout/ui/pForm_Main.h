#pragma once

#include "engine/RdapBootstrapFile.h"
#include "engine/RegistryWaits.h"
#include "engine/RunConfig.h"
#include "records/ResultLog.h"

#include <QPointer>
#include <QWidget>

struct TRunState;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class TDM_Common;
class TLinkBar;
class TPinyinPanel;
class TRegistryView;
class TResultTabs;
class TRulePanel;
class TSearchControl;
class TUpdateChecker;

// The main window of domscout: a toolbar over the rule panel, the result
// tabs and the pinyin panel, with the link bar at its foot. The window starts,
// stops and resumes runs and keeps the captions current; the panels own
// their controls.
class TForm_Main : public QWidget {
    Q_OBJECT

public:
    explicit TForm_Main(TDM_Common &dataModule, QWidget *parent = nullptr);
    ~TForm_Main() override;

    TSearchControl &SearchControl() { return *searchControl_; }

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
    void StopSearch(bool closing);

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
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *BuildToolbar();
    void BuildTray();
    void HideToTray();
    void ShowSearchPage();
    void OpenSettings();
    void ShowRegistryView();
    void FitFrameToWorkArea();

    // Runs.
    void StartFromRules();
    void RecheckNames(const std::vector<std::string> &names);
    // Locks or frees the rules and the settings for the length of a run.
    void SetRunning(bool running);
    void SearchEnded(bool stopped);
    // The message with a line on the names the run skipped, when it skipped any.
    QString WithSkippedNote(const QString &message) const;
    // The three counts of the run, as a line of the end message.
    QString CountsLine() const;
    // A run has started: the status line's notes start over with what is
    // known at once (too few workers).
    void BeginRunNotes(const RunConfig &config);
    // A progress tick: the line, and the route problems not yet said.
    void ProgressArrived(const QString &text);

    // Keeping the state and the filed records of a run in the data folder.
    void SetUpRunKeeping();
    void KeepRecordsOfRun(bool askingAgain);

    // The update check: quiet at start-up, told when the user asked.
    void SetUpUpdateCheck();
    void CheckForUpdateAsked();
    void UpdateInstalled(bool ok, const QString &problem);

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
    TRulePanel *rulePanel_ = nullptr;
    TResultTabs *resultTabs_ = nullptr;
    TPinyinPanel *pinyinPanel_ = nullptr;
    TLinkBar *linkBar_ = nullptr;
    QToolButton *searchPageButton_ = nullptr;
    QToolButton *settingsButton_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    QSystemTrayIcon *trayIcon_ = nullptr;
    QPointer<TRegistryView> registryView_; // while open
    TUpdateChecker *updateChecker_ = nullptr;
    TRdapBootstrapRefresher rdapRefresher_;
    TResultLog resultLog_;

    QString pendingCaptions_[CaptionCount];
    bool captionPending_[CaptionCount] = {};
    QTimer *captionTimer_ = nullptr;
    // What the status line says for the whole run after its progress: too
    // few workers, routes that failed their canary.
    QStringList runNotes_;
    TRouteProblemsSaid problemsSaid_;
    bool running_ = false;
    bool manualUpdateCheck_ = false;
    bool workersStuck_ = false;
    bool placed_ = false;
    bool resumeOffered_ = false;
};

#pragma once

#include "engine/RunConfig.h"

#include <QWidget>

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TDM_Common;

// The rules a run makes its names by: prefix, mode and what the mode needs,
// suffix and extensions, with the start and stop buttons under them.
class TRulePanel : public QWidget {
    Q_OBJECT

public:
    explicit TRulePanel(TDM_Common &dm, QWidget *parent = nullptr);

    // The run the panel and the settings describe.
    RunConfig Config() const;
    // Shows the rules of `config` (a resumed run's), its lists taken over
    // into the data module so that a new start asks the same.
    void ShowConfig(const RunConfig &config);
    // The mode as the mode box names it.
    QString ModeName(RunMode mode) const;
    // While a run goes the rules are locked and only stop can be pressed.
    void SetRunning(bool running);

signals:
    void StartClicked();
    void StopClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildRandomPage();
    QWidget *BuildDictionaryPage();
    QWidget *BuildWordListPage();
    QWidget *BuildSingleNamePage();
    void ShowModeControls();
    // The repeat count of `mode` (its arrows and its edit), or none.
    std::pair<QSpinBox *, QLineEdit *> RepeatCountOf(RunMode mode) const;
    void ChooseDictionaryFile();
    // Takes `path` as the dictionary file: path, hint and word count.
    void UseDictionaryFile(const QString &path);
    void EditCustomChars();
    void EditWordList();
    void OpenExtensionSelector();
    // Shows the extensions of the data module in the summary.
    void ShowExtensions();

    TDM_Common &dm_;
    QWidget *rules_ = nullptr;
    QLineEdit *prefix_ = nullptr;
    QComboBox *mode_ = nullptr;
    QStackedWidget *modePages_ = nullptr;
    QWidget *randomPage_ = nullptr;
    QWidget *dictionaryPage_ = nullptr;
    QWidget *wordListPage_ = nullptr;
    QWidget *singleNamePage_ = nullptr;
    QComboBox *charKind_ = nullptr;
    QPushButton *customChars_ = nullptr;
    QSpinBox *nameLength_ = nullptr;
    QLineEdit *nameLengthEdit_ = nullptr;
    QSpinBox *randomRepeat_ = nullptr;
    QLineEdit *randomRepeatEdit_ = nullptr;
    QLineEdit *dictionaryPath_ = nullptr;
    QLabel *dictionaryCaption_ = nullptr;
    QSpinBox *dictionaryRepeat_ = nullptr;
    QLineEdit *dictionaryRepeatEdit_ = nullptr;
    QSpinBox *wordListRepeat_ = nullptr;
    QLineEdit *wordListRepeatEdit_ = nullptr;
    QLineEdit *singleName_ = nullptr;
    QLineEdit *suffix_ = nullptr;
    QLineEdit *extensions_ = nullptr;
    QToolButton *extensionButton_ = nullptr;
    QPushButton *start_ = nullptr;
    QPushButton *stop_ = nullptr;
};

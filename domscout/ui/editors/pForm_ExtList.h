#pragma once

#include <QFrame>

#include <functional>

class QListWidget;
class QListWidgetItem;
class TDM_Common;

// The drop-down check list of extensions under the extension summary. It
// rewrites the chosen extensions at every click; when the user clicks
// elsewhere it asks for the summary to be refreshed and closes for good.
class TForm_ExtList : public QFrame {
    Q_OBJECT

public:
    static constexpr int RowHeight = 18;
    static constexpr int VisibleRows = 8;

    explicit TForm_ExtList(TDM_Common &dm, QWidget *parent = nullptr);
    ~TForm_ExtList() override;

    // The main window's summary step.
    std::function<void()> acListRefresh;

    void FormCreate();
    void cbDomainClickCheck(QListWidgetItem *item);
    void FormDeactivate();

    QListWidget *cbDomain;

    // The selector's height: whole rows, VisibleRows of them, and its frame.
    int FittingHeight() const;

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TDM_Common &dm_;
    bool deactivated_ = false;
};

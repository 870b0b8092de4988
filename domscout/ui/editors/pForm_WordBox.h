#pragma once

#include "ui/SecondaryWindow.h"

class QPlainTextEdit;
class QPushButton;
class TDM_Common;

// The editor of the word list: one name per line.
class TForm_WordBox : public TSecondaryWindow {
    Q_OBJECT

public:
    explicit TForm_WordBox(TDM_Common &dm, QWidget *parent = nullptr);

    void FormActivate() override;
    void KeepWords();

    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

private:
    TDM_Common &dm_;
};

#pragma once

#include "ui/SecondaryWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDM_Common;

// The editor of the custom character list, with a preview of the first
// names that counting in it gives.
class TForm_CharList : public TSecondaryWindow {
    Q_OBJECT

public:
    explicit TForm_CharList(TDM_Common &dm, QWidget *parent = nullptr);

    void FormActivate() override;
    void AddDigits();
    void AddLetters();
    void PreviewCounting();
    void KeepCharacters();

    QLineEdit *EditInput;
    QPlainTextEdit *MemoPreview;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

private:
    TDM_Common &dm_;
};

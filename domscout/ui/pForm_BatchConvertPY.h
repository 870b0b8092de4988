#pragma once

#include "ui/SecondaryWindow.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// Converts a list of Chinese names to pinyin, line for line.
class TForm_BatchConvertPY : public TSecondaryWindow {
    Q_OBJECT

public:
    explicit TForm_BatchConvertPY(QWidget *parent = nullptr);

    void ConvertLines();

    QPlainTextEdit *Memo1;
    QPushButton *Button1;
    QCheckBox *CheckBox1;
    QPlainTextEdit *Memo2;
    QPushButton *BitBtn2;
};

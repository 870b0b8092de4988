#pragma once

#include "ui/SecondaryWindow.h"

class QPushButton;
class QRadioButton;

// Asks which format a list is saved in.
class TForm_Export : public TSecondaryWindow {
    Q_OBJECT

public:
    explicit TForm_Export(QWidget *parent = nullptr);

    // 0 nothing chosen, 1 detailed list, 2 word library, 3 CSV, 4 JSON.
    int ExportFormat = 0;

    void ChooseFormat();

    QRadioButton *rbList;
    QRadioButton *rbWordLib;
    QRadioButton *rbCsv;
    QRadioButton *rbJson;
    QPushButton *BitBtn1;
    QPushButton *BitBtn15;
};

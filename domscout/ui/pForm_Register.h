#pragma once

#include "ui/SecondaryWindow.h"

class QLabel;
class QPushButton;

// The registrar choice window: opens a registrar's site for the name.
class TForm_Register : public TSecondaryWindow {
    Q_OBJECT

public:
    explicit TForm_Register(QWidget *parent = nullptr);

    QString TargetDomain;

    void FormActivate() override;
    void OpenRegistrar(QPushButton *sender);

    QLabel *NameBox;
    QPushButton *BitBtn1;
    QPushButton *BitBtn8;
    QPushButton *BitBtn15;
};

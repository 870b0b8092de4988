#pragma once

#include <QWidget>

class TDM_Common;

// The main window of domscout.
class TForm_Main : public QWidget {
    Q_OBJECT

public:
    explicit TForm_Main(TDM_Common &dataModule, QWidget *parent = nullptr);

private:
    TDM_Common &dm_;
};

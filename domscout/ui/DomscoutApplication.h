#pragma once

#include <QApplication>

// The application object: an error that escapes an event handler is shown
// to the user and the program goes on.
class TDomscoutApplication : public QApplication {
    Q_OBJECT

public:
    TDomscoutApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// "Namorra " and the version: the application title.
QString ApplicationTitle();

#pragma once

#include <QApplication>
#include <QTranslator>

// The application object: an error that escapes an event handler is shown
// to the user and the program goes on. Qt's own texts (dialog buttons,
// context menus) come in Chinese, like the program's.
class TDomscoutApplication : public QApplication {
    Q_OBJECT

public:
    TDomscoutApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    QTranslator qtTexts_;
};

/*
 * Starts the program: it picks the interface language from the system locale, shows the window and
 * runs the event loop. The translator must be installed before the window is built, because the
 * constructor translates the labels once. Both translators are declared before the window and so
 * outlive it.
 */
#include "pForm_Main.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setDesktopFileName(QStringLiteral("org.domscout.whoisdesk"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/whoisdesk-256.png")));
    // Written in Chinese; English everywhere else. Qt's own texts (context
    // menus) follow the same choice.
    QTranslator deskTexts;
    QTranslator qtTexts;
    if (QLocale::system().language() == QLocale::Chinese) {
        if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&qtTexts);
    } else if (deskTexts.load(QStringLiteral(":/i18n/whoisdesk_en.qm"))) {
        app.installTranslator(&deskTexts);
    }
    TForm_Main window;
    window.show();
    return app.exec();
}

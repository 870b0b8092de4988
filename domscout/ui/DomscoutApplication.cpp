#include "ui/DomscoutApplication.h"

#include "ui/MessageBox.h"

#include <QLibraryInfo>
#include <QLocale>

TDomscoutApplication::TDomscoutApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    if (qtTexts_.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtTexts_);
}

bool TDomscoutApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        MessageBox::Error(activeWindow(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        MessageBox::Error(activeWindow(), QStringLiteral("发生了未知错误。"));
    }
    return false;
}

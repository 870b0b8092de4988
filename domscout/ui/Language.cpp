#include "ui/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

UiLanguage ChooseUiLanguage(const std::string &setting, const QLocale &system)
{
    if (setting == "zh_CN")
        return UiLanguage::Chinese;
    if (setting == "en")
        return UiLanguage::English;
    return system.language() == QLocale::Chinese ? UiLanguage::Chinese : UiLanguage::English;
}

void UseUiLanguage(UiLanguage language)
{
    // Owned here for the life of the program: the application keeps only
    // pointers to installed translators.
    static QTranslator programTexts;
    static QTranslator qtTexts;
    QCoreApplication::removeTranslator(&programTexts);
    QCoreApplication::removeTranslator(&qtTexts);

    if (language == UiLanguage::English && programTexts.load(QStringLiteral(":/i18n/domscout_en.qm")))
        QCoreApplication::installTranslator(&programTexts);
    // Dialog buttons and context menus: Qt's source texts are English already.
    if (language == UiLanguage::Chinese
        && qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

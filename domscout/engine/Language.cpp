/*
 * Picks the interface language from a setting, the system locale or the environment, and puts it
 * into effect. The choosing functions only return a value; UseUiLanguage alone changes global
 * state: the current language, the default locale and the installed translators.
 */
#include "engine/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <string_view>

UiLanguage ChooseUiLanguage(const std::string &setting, const QLocale &system)
{
    if (setting == "zh_CN")
        return UiLanguage::Chinese;
    if (setting == "en")
        return UiLanguage::English;
    return system.language() == QLocale::Chinese ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage LocaleUiLanguage(const char *lcAll, const char *lcMessages, const char *lang)
{
    for (const char *value : {lcAll, lcMessages, lang}) {
        // An empty variable counts as unset, but the first one with text decides alone: LC_ALL "C"
        // gives Chinese even when LANG is "en_US.UTF-8".
        if (value && *value)
            return std::string_view(value).substr(0, 2) == "en" ? UiLanguage::English : UiLanguage::Chinese;
    }
    return UiLanguage::Chinese;
}

UiLanguage CommandLineUiLanguage(const char *chosen, const char *lcAll, const char *lcMessages, const char *lang)
{
    const std::string setting = chosen ? chosen : "";
    if (setting == "en" || setting == "zh_CN")
        return ChooseUiLanguage(setting);
    return LocaleUiLanguage(lcAll, lcMessages, lang);
}

QLocale UiLocale(UiLanguage language, const QLocale &system)
{
    switch (language) {
    case UiLanguage::Chinese:
        // A Traditional Chinese system gets the Simplified locale of China instead of its own.
        if (system.language() == QLocale::Chinese && system.script() != QLocale::TraditionalChineseScript)
            return system;
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case UiLanguage::English:
        break;
    }
    return system.language() == QLocale::English ? system : QLocale(QLocale::English, QLocale::UnitedStates);
}

void UseUiLanguage(UiLanguage language)
{
    SetCurrentUiLanguage(language);
    // Dates and numbers follow the words around them, not the machine.
    QLocale::setDefault(UiLocale(language));
    // Owned here for the life of the program: the application keeps only
    // pointers to installed translators.
    static QTranslator programTexts;
    static QTranslator qtTexts;
    // Both go first, so that switching languages leaves no old texts behind; on the first call
    // neither is installed and this does nothing.
    QCoreApplication::removeTranslator(&programTexts);
    QCoreApplication::removeTranslator(&qtTexts);

    // For Chinese, or when the load fails, no program translator is installed and the source texts
    // show.
    if (language == UiLanguage::English && programTexts.load(QStringLiteral(":/i18n/domscout_en.qm")))
        QCoreApplication::installTranslator(&programTexts);
    // Dialog buttons and context menus: Qt's source texts are English already.
    if (language == UiLanguage::Chinese
        && qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

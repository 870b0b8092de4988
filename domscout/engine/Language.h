#pragma once

#include "util/UiLanguage.h"

#include <QLocale>

#include <string>

// "zh_CN" and "en" choose outright; anything else ("auto") follows the
// system: Chinese on a Chinese locale, English elsewhere.
UiLanguage ChooseUiLanguage(const std::string &setting, const QLocale &system = QLocale::system());

// The command line's language from the POSIX locale variables (the first
// set of LC_ALL, LC_MESSAGES and LANG): English for "en…", Chinese for
// anything else, as when none is set.
UiLanguage LocaleUiLanguage(const char *lcAll, const char *lcMessages, const char *lang);
// The same, unless `chosen` (DOMSCOUT_LANGUAGE) names a language outright:
// "en" or "zh_CN", as the settings' Language does. A container sets it,
// where no locale is installed to name.
UiLanguage CommandLineUiLanguage(const char *chosen, const char *lcAll, const char *lcMessages, const char *lang);

// The locale dates and numbers are written in under `language`: the
// system's when it speaks that language (keeping its country's forms),
// else the language's own (Chinese of China, English of the United States).
QLocale UiLocale(UiLanguage language, const QLocale &system = QLocale::system());

// Installs the program's and Qt's own texts for `language` on the running
// application, replacing those of an earlier call, and makes it the
// current language and its locale (UiLocale) the default one. Widgets built afterwards show the new language.
void UseUiLanguage(UiLanguage language);

#pragma once

#include <QLocale>

#include <string>

// The interface is written in Simplified Chinese; English comes from a
// translation compiled into the program.
enum class UiLanguage { Chinese, English };

// "zh_CN" and "en" choose outright; anything else ("auto") follows the
// system: Chinese on a Chinese locale, English elsewhere.
UiLanguage ChooseUiLanguage(const std::string &setting, const QLocale &system = QLocale::system());

// Installs the program's and Qt's own texts for `language` on the running
// application, replacing those of an earlier call. Widgets built afterwards
// show the new language.
void UseUiLanguage(UiLanguage language);

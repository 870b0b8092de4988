#pragma once

// The interface is written in Simplified Chinese; English comes from a
// translation compiled into the program.
enum class UiLanguage { Chinese, English };

// The language of texts made outside Qt's translator (the reasons of
// undecided names). Set together with the translator; Chinese until then.
UiLanguage CurrentUiLanguage();
void SetCurrentUiLanguage(UiLanguage language);

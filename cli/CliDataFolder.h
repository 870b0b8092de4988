#pragma once

#include <QString>

#include <optional>
#include <string>

// The data folder of a command: the one --data-dir names (`given`), else
// $DOMSCOUT_HOME, else the default one, which is made when missing. A folder
// the user named must be there already: a mistyped name would otherwise
// become a fresh folder with the built-in table, whose run asks the real
// registries. Nothing, with `error` set, for one that is not there.
std::optional<QString> CliDataFolder(const QString &given, std::string &error);

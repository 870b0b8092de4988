#pragma once

#include "checkers/WhoisServer.h"
#include "settings/IniFile.h"

#include <string_view>
#include <vector>

// The whois servers whois.ini names for an extension: the section's `count`
// entries whois_0/token_0 ... (an entry the section lacks comes back blank).
// None when the section is missing or its count is 0 or below.
std::vector<TWhoisServer> WhoisServersOf(const TIniFile &table, std::string_view ext);

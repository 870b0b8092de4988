#include "settings/WhoisTable.h"

#include "checkers/TextTools.h"

#include <string>

std::vector<TWhoisServer> WhoisServersOf(const TIniFile &table, std::string_view ext)
{
    std::vector<TWhoisServer> servers;
    const int count = table.ReadInteger(ext, "count", 0);
    for (int index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        servers.push_back({std::string(TrimBlanks(table.ReadString(ext, "whois_" + number, ""))),
            table.ReadString(ext, "token_" + number, "")});
    }
    return servers;
}

#include "settings/WhoisTable.h"

#include "checkers/TextTools.h"
#include "checkers/WhoisAnswer.h"

#include <string>

std::vector<TWhoisServer> WhoisServersOf(const TIniFile &table, std::string_view ext)
{
    std::vector<std::string> throttlePhrases;
    for (int index = 0;; ++index) {
        const std::optional<std::string_view> phrase = table.Find(ext, "throttle_" + std::to_string(index));
        if (!phrase)
            break;
        if (!IsBlank(*phrase))
            throttlePhrases.emplace_back(*phrase);
    }
    if (throttlePhrases.empty())
        throttlePhrases = DefaultThrottlePhrases(ext);

    std::vector<TWhoisServer> servers;
    const int count = table.ReadInteger(ext, "count", 0);
    for (int index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        servers.push_back({std::string(TrimBlanks(table.ReadString(ext, "whois_" + number, ""))),
                           table.ReadString(ext, "token_" + number, ""), throttlePhrases});
    }
    return servers;
}

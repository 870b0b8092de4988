/*
 * Picks the subcommand's word out of the arguments by asking the flag tables of the search, "zone"
 * and "pinyin" which words are values. The same three tables joined make the full flag table.
 */
#include "CliCommands.h"

#include "CliOptions.h"
#include "CliPinyin.h"
#include "CliZone.h"

#include <set>

namespace {

const std::set<std::string> kSubcommands = {"zone", "pinyin"};

// Whether a flag of any command takes the next argument as its value, so
// that the argument is no subcommand's word.
bool TakesNextAsValue(const std::string &word)
{
    const auto takes = [&word](const auto &flags) {
        const auto *flag = FindFlag(flags, word);
        return flag && flag->value == TFlagValue::Next;
    };
    return RunFlagTakesNextAsValue(word) || takes(ZoneFlags()) || takes(PinyinFlags());
}

} // namespace

CliSubcommand FindSubcommand(const std::vector<std::string> &arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &word = arguments[i];
        if (word == "--")
            break;
        // In {"--mode", "zone", "zone"} the first "zone" is skipped as a value and the second
        // found. "--mode=zone" equals no flag's name, so nothing after it is skipped.
        if (TakesNextAsValue(word)) {
            ++i;
        } else if (kSubcommands.count(word)) {
            CliSubcommand found{word, arguments};
            found.arguments.erase(found.arguments.begin() + static_cast<long>(i));
            return found;
        }
    }
    return {{}, arguments};
}

std::string CliFlagTable()
{
    return RunFlagTable() + FlagTableLines("zone", ZoneFlags()) + FlagTableLines("pinyin", PinyinFlags());
}

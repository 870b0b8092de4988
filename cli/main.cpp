// domscout-cli: the search run of domscout without windows.
#include "CliOptions.h"
#include "CliPinyin.h"
#include "CliRun.h"
#include "CliZone.h"
#include "ExitCodes.h"
#include "engine/Language.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    UseUiLanguage(LocaleUiLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    const CliSubcommand subcommand = FindSubcommand({argv + 1, argv + argc});
    if (subcommand.name == "zone")
        return RunZoneCommand(subcommand.arguments);
    if (subcommand.name == "pinyin")
        return RunPinyinCommand(subcommand.arguments);
    std::string error;
    const std::optional<CliOptions> options = ParseCommandLine(subcommand.arguments, error);
    if (!options) {
        std::fprintf(stderr, "domscout-cli: %s (see --help)\n", error.c_str());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(CliHelpText().c_str(), stdout);
        return kExitDone;
    }
    if (options->version) {
        std::fputs(CliVersionText().c_str(), stdout);
        return kExitDone;
    }
    return RunCli(*options);
}

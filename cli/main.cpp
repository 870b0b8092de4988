// domscout-cli: the search run of domscout without windows.
#include "CliOptions.h"
#include "CliRun.h"
#include "CliZone.h"
#include "ExitCodes.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "zone")
        return RunZoneCommand({arguments.begin() + 1, arguments.end()});
    std::string error;
    const std::optional<CliOptions> options = ParseCommandLine(arguments, error);
    if (!options) {
        std::fprintf(stderr, "domscout-cli: %s (see --help)\n", error.c_str());
        return kExitUsage;
    }
    if (options->help) {
        std::fputs(CliHelpText().c_str(), stdout);
        return kExitDone;
    }
    return RunCli(*options);
}

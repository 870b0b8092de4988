// domscout-cli: the search run of domscout without windows.
#include "CliCommands.h"
#include "CliDataFolder.h"
#include "CliOptions.h"
#include "CliPinyin.h"
#include "CliRun.h"
#include "CliText.h"
#include "CliZone.h"
#include "ExitCodes.h"
#include "engine/Language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Settles the language first, since the later steps may produce messages, then hands over to a
// subcommand or to the search run. Each path returns its exit code from here.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const UiLanguage language = CommandLineUiLanguage(
        std::getenv("DOMSCOUT_LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    UseUiLanguage(language);
    // The command line's own messages are written in English.
    static QTranslator cliTexts;
    // The translator is static because Qt keeps only a pointer to it, so it must outlive the
    // application object. When the file does not load, nothing is installed and the messages stay
    // English.
    if (language == UiLanguage::Chinese && cliTexts.load(QStringLiteral(":/i18n/domscout-cli_zh_CN.qm")))
        QCoreApplication::installTranslator(&cliTexts);
    const CliSubcommand subcommand = FindSubcommand({argv + 1, argv + argc});
    // Subcommands leave before ParseCommandLine, so they read their own arguments.
    if (subcommand.name == "zone")
        return RunZoneCommand(subcommand.arguments);
    if (subcommand.name == "pinyin")
        return RunPinyinCommand(subcommand.arguments);
    std::string error;
    // Holds error by reference, so it prints what the call that has just failed wrote there.
    const auto usage = [&error] {
        std::fprintf(stderr, "domscout-cli: %s\n", CliText(QT_TRANSLATE_NOOP("Cli", "%1 (see --help)"), error).c_str());
        return kExitUsage;
    };
    const std::optional<CliOptions> options = ParseCommandLine(subcommand.arguments, error);
    if (!options)
        return usage();
    // Help, flag table and version are answered before the data folder is worked out, so a folder
    // that cannot be used does not block them.
    if (options->help) {
        std::fputs(CliHelpText().c_str(), stdout);
        return kExitDone;
    }
    if (options->flagTable) {
        std::fputs(CliFlagTable().c_str(), stdout);
        return kExitDone;
    }
    if (options->version) {
        std::fputs(CliVersionText().c_str(), stdout);
        return kExitDone;
    }
    const std::optional<QString> dataFolder = CliDataFolder(options->dataDir, error);
    if (!dataFolder)
        return usage();
    return RunCli(*options, *dataFolder);
}

#include "CliPinyin.h"

#include "CliOptions.h"
#include "CliText.h"
#include "ExitCodes.h"

#include "util/TextTools.h"
#include "pinyin/PinyinLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace {

const char kPinyinHelp[] = QT_TRANSLATE_NOOP("Cli",
    "usage: domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]\n"
      "Writes the pinyin of each TEXT on a line of its own; with '-' or no TEXT, of each line of standard\n"
      "input (UTF-8, or GBK where a line is not UTF-8). Known words are read as words (长城 changcheng),\n"
      "other characters by their most common reading: take the result as a suggestion. Characters\n"
      "without a spelling are dropped, so a line of them gives an empty line.\n"
      "\n"
      "  --separator S   what stands between syllables (default: nothing, as the batch window)\n"
      "  --initials      only the first letter of each syllable\n"
      "The options of a search (--data-dir, --format, -j, -q) may stand here too and do nothing.\n"
      "\n"
      "Exit codes: 0 done, 1 standard output could not be written, 2 usage.\n");

int Usage(const std::string &message)
{
    std::fprintf(stderr, "domscout-cli pinyin: %s\n",
        CliText(QT_TRANSLATE_NOOP("Cli", "%1 (see domscout-cli pinyin --help)"), message).c_str());
    return kExitUsage;
}

bool WriteLine(const std::string &line)
{
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF;
}

} // namespace

int RunPinyinCommand(const std::vector<std::string> &arguments)
{
    SpellStyle style = BatchSpellStyle();
    std::vector<std::optional<std::string>> texts; // nothing: the lines of standard input
    bool textsOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (textsOnly || !argument.starts_with("-")) {
            texts.emplace_back(argument);
            continue;
        }
        if (argument == "-") {
            texts.emplace_back();
            continue;
        }
        TCliArgument parsed(arguments, i);
        argument = parsed.Flag();
        const auto value = [&parsed] { return parsed.Value(); };
        if (argument == "-h" || argument == "--help") {
            std::fputs(CliText(kPinyinHelp).c_str(), stdout);
            return kExitDone;
        } else if (argument == "--version") {
            std::fputs(CliVersionText().c_str(), stdout);
            return kExitDone;
        } else if (argument == "--") {
            textsOnly = true;
        } else if (argument == "--separator") {
            const std::optional<std::string> given = value();
            if (!given)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "--separator needs a text (\"\" for none)")));
            style.separator = *given;
        } else if (argument == "--initials") {
            if (parsed.HasInlineValue())
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 takes no value"), argument));
            style.initialsOnly = true;
        } else if (argument == "--data-dir" || argument == "--format") {
            if (!value())
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a value"), argument));
        } else if (argument == "-j" || argument == "--workers") {
            const std::optional<std::string> given = value();
            const std::optional<int> workers = given ? ParseDecimalInt(*given) : std::nullopt;
            if (!workers || *workers < 1 || *workers > 1000)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 1 to 1000"), argument));
        } else if (argument == "-q" || argument == "--quiet") {
            continue;
        } else {
            return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "unknown option '%1'"), argument));
        }
    }
    if (texts.empty())
        texts.emplace_back();

    bool written = true;
    for (size_t i = 0; i < texts.size() && written; ++i) {
        if (texts[i]) {
            written = WriteLine(PinyinOfBytes(*texts[i], style));
            continue;
        }
        std::string line;
        while (written && std::getline(std::cin, line))
            written = WriteLine(PinyinOfBytes(line, style));
    }
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "domscout-cli pinyin: %s\n",
            CliText(QT_TRANSLATE_NOOP("Cli", "cannot write standard output: %1"), std::strerror(errno)).c_str());
        return kExitFailed;
    }
    return kExitDone;
}

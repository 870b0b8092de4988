/*
 * Runs the pinyin subcommand in two passes. The first reads the arguments against one flag table,
 * which also supplies the help lines, and gathers a spelling style and an ordered list of texts.
 * The second spells each text, or each line of standard input, and writes it out. Because nothing
 * is converted until parsing has ended, a usage mistake leaves standard output empty, and a style
 * option also affects texts that stand before it.
 */
#include "CliPinyin.h"

#include "CliText.h"
#include "CliVersion.h"
#include "ExitCodes.h"

#include "pinyin/PinyinLine.h"
#include "util/TextTools.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace {

// Only marked for translation here; CliText looks the text up when it is printed. The help is in
// two parts because the flag lines go between them.
const char kPinyinHelp[] = QT_TRANSLATE_NOOP("Cli",
    "usage: domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]\n"
    "Writes the pinyin of each TEXT on a line of its own; with '-' or no TEXT, of each line of standard\n"
    "input (UTF-8, or GBK where a line is not UTF-8). Known words are read as words (长城 changcheng),\n"
    "other characters by their most common reading: take the result as a suggestion. Characters\n"
    "without a spelling are dropped, so a line of them gives an empty line.\n");

const char kPinyinHelpEnd[] = QT_TRANSLATE_NOOP("Cli",
    "The options of a search (--data-dir, --format, -j, -q) may stand here too and do nothing.\n"
    "\n"
    "Exit codes: 0 done, 1 standard output could not be written, 2 usage.\n");

using enum TFlagValue;
using enum TFlagCompletion;

// An id added here also needs a case in RunPinyinCommand: the switch there has no default, so the
// flag would be accepted and do nothing.
const TCliFlag<TPinyinFlag> kPinyinFlags[] = {
    {TPinyinFlag::Separator, "--separator", "", "S", Next, Text, "",
        QT_TRANSLATE_NOOP("Cli", "what stands between syllables"),
        QT_TRANSLATE_NOOP("Cli", "nothing, as the batch window")},
    {TPinyinFlag::Initials, "--initials", "", "", Switch, None, "",
        QT_TRANSLATE_NOOP("Cli", "only the first letter of each syllable"), nullptr},
    {TPinyinFlag::Help, "--help", "-h", "", Switch, None, "", QT_TRANSLATE_NOOP("Cli", "this text"), nullptr},
    {TPinyinFlag::Version, "--version", "", "", Switch, None, "", nullptr, nullptr},
    // A search's flags, which do nothing here.
    {TPinyinFlag::DataDir, "--data-dir", "", "DIR", Next, Folder, "", nullptr, nullptr},
    {TPinyinFlag::Format, "--format", "", "F", Next, Words, "jsonl csv text", nullptr, nullptr},
    {TPinyinFlag::Workers, "--workers", "-j", "N", Next, Text, "", nullptr, nullptr},
    {TPinyinFlag::Quiet, "--quiet", "-q", "", Switch, None, "", nullptr, nullptr},
};

int Usage(const std::string &message)
{
    std::fprintf(stderr, "domscout-cli pinyin: %s\n",
        CliText(QT_TRANSLATE_NOOP("Cli", "%1 (see domscout-cli pinyin --help)"), message).c_str());
    return kExitUsage;
}

bool WriteLine(const std::string &line)
{
    // An empty line passes, since zero bytes asked and zero written are equal, and gives just the
    // newline. Success may only mean that stdio has buffered the bytes.
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF;
}

} // namespace

std::span<const TCliFlag<TPinyinFlag>> PinyinFlags()
{
    return kPinyinFlags;
}

int RunPinyinCommand(const std::vector<std::string> &arguments)
{
    SpellStyle style = BatchSpellStyle();
    std::vector<std::optional<std::string>> texts; // nothing: the lines of standard input
    bool textsOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // After "--" even "-" is a text to spell, not standard input. An empty argument counts as
        // a text too.
        if (textsOnly || !argument.starts_with("-")) {
            texts.emplace_back(argument);
            continue;
        }
        if (argument == "-") {
            // The empty entry keeps its place: "a - b" writes a, then the input's lines, then b. A
            // second "-" finds the input at its end and adds nothing.
            texts.emplace_back();
            continue;
        }
        TCliArgument parsed(arguments, i);
        argument = parsed.Flag();
        if (argument == "--") {
            textsOnly = true;
            continue;
        }
        const TCliFlag<TPinyinFlag> *flag = FindFlag(PinyinFlags(), argument);
        if (!flag)
            return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "unknown option '%1'"), argument));
        if (parsed.HasInlineValue() && flag->value == TFlagValue::Switch)
            return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 takes no value"), argument));
        // A switch is not asked for a value, so in "--initials TEXT" the TEXT stays a text.
        const std::optional<std::string> given = flag->value == TFlagValue::Switch ? std::nullopt : parsed.Value();
        switch (flag->id) {
        // Acts at once: "--help --bogus" prints the help, while "--bogus --help" is a usage error.
        case TPinyinFlag::Help:
            std::fputs(
                (CliText(kPinyinHelp) + "\n" + FlagHelpLines(PinyinFlags()) + "\n" + CliText(kPinyinHelpEnd)).c_str(),
                stdout);
            return kExitDone;
        case TPinyinFlag::Version:
            std::fputs(CliVersionText().c_str(), stdout);
            return kExitDone;
        case TPinyinFlag::Separator:
            // Tests for a missing value, not an empty one, as an empty separator is valid. The
            // last --separator wins.
            if (!given)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "--separator needs a text (\"\" for none)")));
            style.separator = *given;
            break;
        case TPinyinFlag::Initials:
            style.initialsOnly = true;
            break;
        case TPinyinFlag::DataDir:
        case TPinyinFlag::Format:
            // The value is taken though unused; otherwise the DIR of "--data-dir DIR" would be
            // spelled as a text.
            if (!given)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a value"), argument));
            break;
        case TPinyinFlag::Workers: {
            const std::optional<int> workers = given ? ParseDecimalInt(*given) : std::nullopt;
            // A missing value and an unreadable number end in the same message; 1 and 1000 pass, 0
            // and 1001 do not.
            if (!workers || *workers < 1 || *workers > 1000)
                return Usage(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 1 to 1000"), argument));
            break;
        }
        case TPinyinFlag::Quiet:
            break;
        }
    }
    // Decided after parsing, so options alone, as in "pinyin --initials", still read standard
    // input.
    if (texts.empty())
        texts.emplace_back();

    bool written = true;
    for (size_t i = 0; i < texts.size() && written; ++i) {
        if (texts[i]) {
            written = WriteLine(PinyinOfBytes(*texts[i], style));
            continue;
        }
        std::string line;
        // Checking the last write first means no further input is consumed once output has failed.
        // Lines are converted as they arrive, and a last line without a newline counts.
        while (written && std::getline(std::cin, line))
            written = WriteLine(PinyinOfBytes(line, style));
    }
    // The flush brings out errors that buffering hid, such as a full disk. After a failed write it
    // is skipped, so errno still holds that write's reason for the message.
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "domscout-cli pinyin: %s\n",
            CliText(QT_TRANSLATE_NOOP("Cli", "cannot write standard output: %1"), std::strerror(errno)).c_str());
        return kExitFailed;
    }
    return kExitDone;
}

#include "CliOptions.h"

#include "CliText.h"

#include "checkers/CheckMethod.h"
#include "util/TextTools.h"
#include "engine/Extensions.h"
#include "settings/RunDefaults.h"
#include "Version.h"

#include <QtGlobal>

#include <curl/curl.h>
#include <idn2.h>

#include <map>
#include <set>

namespace {

const std::map<std::string, RunMode> kModes = {
    {"single", RunMode::SingleName},
    {"random", RunMode::Random},
    {"sequential", RunMode::Sequential},
    {"dict", RunMode::Dictionary},
    {"words", RunMode::WordList},
};

const std::map<std::string, CharKind> kKinds = {
    {"letters", CharKind::Letters},
    {"digits", CharKind::Digits},
    {"alnum", CharKind::LettersAndDigits},
};

const std::map<std::string, CliOptions::Format> kFormats
    = {{"text", CliOptions::Format::Text}, {"jsonl", CliOptions::Format::Jsonl}, {"csv", CliOptions::Format::Csv}};

const std::set<std::string> kSubcommands = {"zone", "pinyin"};

// The flags that take the next argument as their value (without "=VALUE").
const std::set<std::string> kFlagsWithValue = {"--mode", "--dict", "--words", "--chars", "--length", "--repeat",
    "--prefix", "--suffix", "--ext", "-j", "--workers", "--shard", "--state", "--method", "--format", "--data-dir",
    "--zone-dir", "--zone-max-age", "--stats", "--separator", "-o", "--output"};

bool ParseCount(const std::string &text, int minimum, int maximum, int32_t &value)
{
    const std::optional<int> parsed = ParseDecimalInt(text);
    if (!parsed || *parsed < minimum || *parsed > maximum)
        return false;
    value = *parsed;
    return true;
}

std::vector<std::string> SplitList(const std::string &text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item(TrimBlanks(std::string_view(text).substr(start, comma - start)));
        if (!item.empty())
            items.push_back(AsciiLower(item));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

} // namespace

std::string FormatName(CliOptions::Format format)
{
    switch (format) {
    case CliOptions::Format::Text:
        return "text";
    case CliOptions::Format::Jsonl:
        return "jsonl";
    case CliOptions::Format::Csv:
        return "csv";
    }
    return "jsonl";
}

std::optional<CliOptions::Format> FormatNamed(const std::string &name)
{
    const auto found = kFormats.find(name);
    return found == kFormats.end() ? std::nullopt : std::optional<CliOptions::Format>(found->second);
}

CliSubcommand FindSubcommand(const std::vector<std::string> &arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &word = arguments[i];
        if (word == "--")
            break;
        if (kFlagsWithValue.count(word)) {
            ++i;
        } else if (kSubcommands.count(word)) {
            CliSubcommand found{word, arguments};
            found.arguments.erase(found.arguments.begin() + static_cast<long>(i));
            return found;
        }
    }
    return {{}, arguments};
}

TCliArgument::TCliArgument(const std::vector<std::string> &arguments, size_t &at)
    : arguments_(arguments), at_(at), flag_(arguments[at])
{
    if (const size_t equals = flag_.find('='); flag_.starts_with("--") && equals != std::string::npos) {
        inlineValue_ = flag_.substr(equals + 1);
        flag_.erase(equals);
    }
}

std::optional<std::string> TCliArgument::Value()
{
    if (inlineValue_)
        return inlineValue_;
    if (at_ + 1 >= arguments_.size())
        return std::nullopt;
    return arguments_[++at_];
}

std::optional<CliOptions> ParseCommandLine(const std::vector<std::string> &arguments, std::string &error)
{
    CliOptions options;
    std::optional<RunMode> mode;
    std::string wordsFile;
    std::vector<std::string> names;
    const auto fail = [&error](const std::string &message) {
        error = message;
        return std::nullopt;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        TCliArgument argument(arguments, i);
        const std::string &flag = argument.Flag();
        const bool hasInlineValue = argument.HasInlineValue();
        std::string value;
        const auto takeValue = [&]() -> bool {
            const std::optional<std::string> given = argument.Value();
            value = given.value_or(std::string());
            return given.has_value();
        };
        const auto needs = [&](const char *message) { return fail(CliText(message, flag)); };
        // --state FILE and --resume=FILE are one setting: given twice, the same file.
        const auto setStateFile = [&](const std::string &file) {
            const QString path = QString::fromLocal8Bit(file.c_str());
            if (!options.stateFile.isEmpty() && options.stateFile != path)
                return false;
            options.stateFile = path;
            return true;
        };

        if (flag == "-h" || flag == "--help") {
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        } else if (flag == "--mode") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a mode"));
            if (!kModes.count(value))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "unknown mode '%1' (single, random, sequential, dict, words)"), value));
            mode = kModes.at(value);
        } else if (flag == "--dict") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file or -"));
            options.dictionaryFromStdin = value == "-";
            options.config.dictionaryPath = QString::fromLocal8Bit(value.c_str());
        } else if (flag == "--words") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            wordsFile = value;
        } else if (flag == "--chars") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a kind"));
            if (value.starts_with("custom:") && value.size() > 7) {
                options.config.charKind = CharKind::Custom;
                options.config.customChars = value.substr(7);
            } else if (kKinds.count(value)) {
                options.config.charKind = kKinds.at(value);
            } else {
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "unknown character kind '%1' (letters, digits, alnum, custom:CHARS)"),
                    value));
            }
        } else if (flag == "--length") {
            if (!takeValue() || !ParseCount(value, 0, RunDefaults::kMaxNameLength, options.config.nameLength))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 0 to %2"), flag, RunDefaults::kMaxNameLength));
        } else if (flag == "--repeat") {
            if (!takeValue() || !ParseCount(value, 0, RunDefaults::kMaxNameLength, options.config.repeatCount))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 0 to %2"), flag, RunDefaults::kMaxNameLength));
        } else if (flag == "--prefix") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a text"));
            options.config.prefix = value;
        } else if (flag == "--suffix") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a text"));
            options.config.suffix = value;
        } else if (flag == "--ext") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a list of extensions"));
            options.config.extensions = SplitList(value);
            if (options.config.extensions.empty())
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--ext needs at least one extension")));
            for (const std::string &ext : options.config.extensions) {
                if (ExtFromText(ext) == InvalidDomainNameExt)
                    return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown extension '%1'"), ext));
            }
        } else if (flag == "-j" || flag == "--workers") {
            int32_t workers = 0;
            if (!takeValue() || !ParseCount(value, 1, 1000, workers))
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 1 to 1000"), flag));
            options.workers = workers;
        } else if (flag == "--shard") {
            // "i/n", i from 0 to n-1: a Kubernetes job index fits as it is.
            const size_t slash = takeValue() ? value.find('/') : std::string::npos;
            int32_t index = 0;
            int32_t count = 0;
            if (slash == std::string::npos || !ParseCount(value.substr(slash + 1), 1, 1000000, count)
                || !ParseCount(value.substr(0, slash), 0, count - 1, index))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "--shard needs i/n with n from 1 to 1000000 and i from 0 to n-1")));
            options.config.shardIndex = index;
            options.config.shardCount = count;
        } else if (flag == "--resume") {
            // The file only as --resume=FILE: a bare word after it is a NAME.
            options.resume = true;
            if (hasInlineValue) {
                if (!takeValue() || value.empty())
                    return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
                if (!setStateFile(value))
                    return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--state and --resume=FILE name different files")));
            }
        } else if (flag == "--fresh") {
            options.fresh = true;
        } else if (flag == "--state") {
            if (!takeValue() || value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            if (!setStateFile(value))
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--state and --resume=FILE name different files")));
        } else if (flag == "-o" || flag == "--output") {
            if (!takeValue() || value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            options.outputFile = QString::fromLocal8Bit(value.c_str());
        } else if (flag == "--fast-dns") {
            options.fastDns = true;
        } else if (flag == "--method") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a method"));
            const std::optional<CheckMethod> method = CheckMethodNamed(value);
            if (!method)
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown method '%1' (auto, rdap, whois)"), value));
            options.config.method = *method;
        } else if (flag == "--format") {
            if (!takeValue())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a format"));
            if (!kFormats.count(value))
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown format '%1' (jsonl, csv, text)"), value));
            options.format = kFormats.at(value);
        } else if (flag == "--data-dir") {
            if (!takeValue() || value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"));
            options.dataDir = QString::fromLocal8Bit(value.c_str());
        } else if (flag == "--zone-dir") {
            if (!takeValue() || value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"));
            options.zoneDir = QString::fromLocal8Bit(value.c_str());
        } else if (flag == "--no-zone") {
            options.noZone = true;
        } else if (flag == "--zone-max-age") {
            int32_t days = 0;
            if (!takeValue() || !ParseCount(value, 0, 3650, days))
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a number of days, 0 to 3650"));
            options.zoneMaxAgeDays = days;
        } else if (flag == "--stats") {
            if (!takeValue() || value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            options.statsFile = QString::fromLocal8Bit(value.c_str());
        } else if (flag == "--quiet" || flag == "-q") {
            options.quiet = true;
        } else if (flag == "--") {
            names.insert(names.end(), arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        } else if (flag.starts_with("-") && flag != "-") {
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown option '%1'"), flag));
        } else {
            names.push_back(arguments[i]);
        }
        if (hasInlineValue
            && (flag == "--fast-dns" || flag == "--quiet" || flag == "--help" || flag == "--version" || flag == "--no-zone"
                || flag == "--fresh"))
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "%1 takes no value"), flag));
    }
    if (options.help || options.version)
        return options;
    if (options.resume && options.fresh)
        return fail(CliText(QT_TRANSLATE_NOOP(
            "Cli", "--resume goes on with the state file's run and --fresh starts over: give one of them")));
    if (options.resume) {
        // The rules come from the state file.
        if (mode || !names.empty() || !options.config.dictionaryPath.isEmpty() || !wordsFile.empty())
            return fail(CliText(QT_TRANSLATE_NOOP(
                "Cli", "--resume takes its rules from the state file: give no NAMEs, --mode, --dict or --words")));
        return options;
    }

    if (!mode)
        mode = !names.empty()                          ? RunMode::SingleName
            : !options.config.dictionaryPath.isEmpty() ? RunMode::Dictionary
            : !wordsFile.empty()                       ? RunMode::WordList
                                                       : std::optional<RunMode>();
    if (!mode)
        return fail(
            CliText(QT_TRANSLATE_NOOP("Cli", "nothing to check: give NAMEs, --dict FILE, --words FILE or --mode")));
    options.config.mode = *mode;
    switch (*mode) {
    case RunMode::SingleName:
        if (names.empty())
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--mode single needs at least one NAME")));
        // Several names are one list of them.
        if (names.size() == 1)
            options.config.singleName = names.front();
        else
            options.config.mode = RunMode::WordList;
        options.config.wordList = names;
        break;
    case RunMode::Dictionary:
        if (options.config.dictionaryPath.isEmpty())
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--mode dict needs --dict FILE")));
        break;
    case RunMode::WordList:
        if (wordsFile.empty() && names.empty())
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--mode words needs --words FILE or NAMEs")));
        options.config.wordList = names;
        options.config.dictionaryPath = QString::fromLocal8Bit(wordsFile.c_str()); // read by the run
        break;
    case RunMode::Random:
    case RunMode::Sequential:
        if (!names.empty())
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "NAMEs are only for --mode single or words")));
        break;
    }
    return options;
}

std::string CliHelpText()
{
    return CliText(QT_TRANSLATE_NOOP("Cli",
        "usage: domscout-cli [options] [NAME...]\n"
           "       domscout-cli [options] zone import FILE --ext EXT | zone list\n"
           "       domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]\n"
           "Checks which domain names are still free and writes one record per decided name.\n"
           "Options may stand before or after the subcommands 'zone' and 'pinyin'; to check a name that\n"
           "is a subcommand's word, give it after '--'.\n"
           "\n"
           "  --mode MODE        single|random|sequential|dict|words (default: single with NAMEs,\n"
           "                     dict with --dict, words with --words)\n"
           "  --dict FILE|-      dictionary, one label per line ('-' reads standard input)\n"
           "  --words FILE       word list file, one word per line (blank lines dropped)\n"
           "  --chars KIND       letters|digits|alnum|custom:CHARS for random and sequential (default: letters)\n"
           "  --length N         length of generated names, 0 to 60 (default: 5)\n"
           "  --prefix S         text before every name (default: none)\n"
           "  --suffix S         text after every name (default: none)\n"
           "  --repeat N         repeat count of the name's body (default: 0)\n"
           "  --ext LIST         comma-separated extensions (default: com)\n"
           "  -j, --workers N    worker threads, 1 to 1000 (default: the settings' ThreadCount)\n"
           "  --fast-dns         decide names that resolve in DNS as taken (default: the settings' FastCheck)\n"
           "  --method M         auto|rdap|whois (default: auto: as whois.ini says, RDAP first where there is a "
           "service)\n"
           "  --shard I/N        take only the I-th of N disjoint parts of the names, I from 0 (default: 0/1)\n"
           "  --state FILE|none  where the run keeps its state, every 3 s and when stopped (default: the data\n"
           "                     folder's domscout-cli.state.json, or .state.I-of-N.json for a shard)\n"
           "  --resume[=FILE]    go on with the run in the state file (FILE, else as --state says): its rules,\n"
           "                     its output file and format; other flags as given\n"
           "  --fresh            start anew although the state file holds an unfinished run (its state is\n"
           "                     replaced); without it such a run is refused\n"
           "  --format F         jsonl|csv|text (default: text on a terminal, jsonl otherwise)\n"
           "  -o, --output FILE  write the records to FILE, a regular file, emptied first (default: standard\n"
           "                     output); a resumed run cuts it back to its last state and appends, so that\n"
           "                     each name is written once even after a kill\n"
           "  --data-dir DIR     folder of whois.ini and domscout.ini (default: $DOMSCOUT_HOME, the program's\n"
           "                     folder when writable, else $XDG_CONFIG_HOME/domscout)\n"
           "  --zone-dir DIR     zone indexes: a name found in its extension's index is taken without a query\n"
           "                     (default: the data folder's zones/; see 'domscout-cli zone --help')\n"
           "  --zone-max-age D   use an index only while its zone is at most D days old (default: the settings'\n"
           "                     [Zone] MaxAgeDays, 7)\n"
           "  --no-zone          use no zone index\n"
           "  --stats FILE       at the end, write each registry's figures (state, answers, throttled, failures,\n"
           "                     undecided, gap) to FILE as JSON (default: none)\n"
           "  -q, --quiet        no progress and no registry summary on standard error\n"
           "  -h, --help         this text\n"
           "      --version      the program's version and those of Qt, libcurl and libidn2\n"
           "\n"
           "'pinyin' writes the pinyin of each TEXT (or of each line of standard input) on a line of its\n"
           "own, as the batch window does: --separator S between syllables (default: none), --initials for\n"
           "the first letters only; see 'domscout-cli pinyin --help'.\n"
           "\n"
           "Records carry name, ext, verdict (free, taken or unknown), reason, expiry, method, server and checked_at.\n"
           "\n"
           "Exit codes:\n"
           "  0  the run ended with every name decided\n"
           "  1  failed (a file could not be read or written)\n"
           "  2  usage: a wrong flag or value, or the state file is in use or holds an unfinished run\n"
           "  3  interrupted (SIGINT, SIGTERM or standard output closed); --resume goes on\n"
           "  4  the run ended but some names are undecided (standard error says how many and why)\n"));
}

std::string CliVersionText()
{
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    const char *idn2 = idn2_check_version(nullptr);
    return std::string("domscout-cli " DOMSCOUT_VERSION_TEXT "\n") + "Qt " + qVersion() + ", libcurl "
        + (curl && curl->version ? curl->version : "?") + ", libidn2 " + (idn2 ? idn2 : "?") + "\n";
}

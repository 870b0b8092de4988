/*
 * Turns the arguments of a search into a CliOptions, or into one translated error message. One
 * table of flag entries drives the parser, the help text, the machine-readable flag table and the
 * question whether a flag takes the next word. The parser first walks the arguments and stores
 * each flag's checked value, then judges the combination: the information flags return at once, a
 * resumed run may not name a mode or input of its own, and another run must end with a mode and
 * the input that mode needs. Input files are not opened here; their paths are only stored.
 */
#include "CliOptions.h"

#include "CliFlags.h"
#include "CliText.h"

#include "checkers/CheckMethod.h"
#include "engine/Extensions.h"
#include "settings/RunDefaults.h"
#include "util/TextTools.h"

#include <map>
#include <set>

namespace {

// The words --mode accepts. The flag's entry in kRunFlags and the parser's error text repeat them
// by hand, so a new mode has to be added in all three places.
const std::map<std::string, RunMode> kModes = {
    {"single", RunMode::SingleName},
    {"random", RunMode::Random},
    {"sequential", RunMode::Sequential},
    {"dict", RunMode::Dictionary},
    {"words", RunMode::WordList},
};

// "custom:CHARS" is missing here because it carries its characters along; the parser takes it
// apart before it looks in this map.
const std::map<std::string, CharKind> kKinds = {
    {"letters", CharKind::Letters},
    {"digits", CharKind::Digits},
    {"alnum", CharKind::LettersAndDigits},
};

// Read both by --format and by FormatNamed. FormatName is the way back, so the spellings there
// must stay equal to these keys.
const std::map<std::string, CliOptions::Format> kFormats
    = {{"text", CliOptions::Format::Text}, {"jsonl", CliOptions::Format::Jsonl}, {"csv", CliOptions::Format::Csv}};

// Ties an entry of kRunFlags to its case in ParseCommandLine. The compiler does not connect the
// two: an entry whose id has no case would be accepted on the command line and then do nothing.
enum class TRunFlag {
    Mode,
    Dict,
    Words,
    Chars,
    Length,
    Prefix,
    Suffix,
    Repeat,
    Ext,
    Workers,
    FastDns,
    Method,
    Shard,
    State,
    Resume,
    Fresh,
    Format,
    Output,
    DataDir,
    ZoneDir,
    ZoneMaxAge,
    NoZone,
    Stats,
    Quiet,
    Help,
    Version,
    FlagTable,
};

using enum TFlagValue;
using enum TFlagCompletion;

// The flags of a search, in the order of --help.
const TCliFlag<TRunFlag> kRunFlags[] = {
    {TRunFlag::Mode, "--mode", "", "MODE", Next, Words, "single random sequential dict words",
        QT_TRANSLATE_NOOP("Cli", "single|random|sequential|dict|words"),
        QT_TRANSLATE_NOOP("Cli", "single with NAMEs,\ndict with --dict, words with --words")},
    {TRunFlag::Dict, "--dict", "", "FILE|-", Next, File, "",
        QT_TRANSLATE_NOOP("Cli", "dictionary, one label per line ('-' reads standard input)"), nullptr},
    {TRunFlag::Words, "--words", "", "FILE", Next, File, "",
        QT_TRANSLATE_NOOP("Cli", "word list file, one word per line (blank lines dropped)"), nullptr},
    {TRunFlag::Chars, "--chars", "", "KIND", Next, Words, "letters digits alnum custom:",
        QT_TRANSLATE_NOOP("Cli", "letters|digits|alnum|custom:CHARS for random and sequential"),
        QT_TRANSLATE_NOOP("Cli", "letters")},
    {TRunFlag::Length, "--length", "", "N", Next, Text, "",
        QT_TRANSLATE_NOOP("Cli", "length of generated names, 0 to 60"), QT_TRANSLATE_NOOP("Cli", "5")},
    {TRunFlag::Prefix, "--prefix", "", "S", Next, Text, "", QT_TRANSLATE_NOOP("Cli", "text before every name"),
        QT_TRANSLATE_NOOP("Cli", "none")},
    {TRunFlag::Suffix, "--suffix", "", "S", Next, Text, "", QT_TRANSLATE_NOOP("Cli", "text after every name"),
        QT_TRANSLATE_NOOP("Cli", "none")},
    {TRunFlag::Repeat, "--repeat", "", "N", Next, Text, "", QT_TRANSLATE_NOOP("Cli", "repeat count of the name's body"),
        QT_TRANSLATE_NOOP("Cli", "0")},
    {TRunFlag::Ext, "--ext", "", "LIST", Next, Extensions, "", QT_TRANSLATE_NOOP("Cli", "comma-separated extensions"),
        QT_TRANSLATE_NOOP("Cli", "com")},
    {TRunFlag::Workers, "--workers", "-j", "N", Next, Text, "", QT_TRANSLATE_NOOP("Cli", "worker threads, 1 to 1000"),
        QT_TRANSLATE_NOOP("Cli", "the settings' ThreadCount")},
    {TRunFlag::FastDns, "--fast-dns", "", "", Switch, None, "",
        QT_TRANSLATE_NOOP("Cli", "decide names that resolve in DNS as taken"),
        QT_TRANSLATE_NOOP("Cli", "the settings' FastCheck")},
    {TRunFlag::Method, "--method", "", "M", Next, Words, "auto rdap whois", QT_TRANSLATE_NOOP("Cli", "auto|rdap|whois"),
        QT_TRANSLATE_NOOP("Cli", "auto: as whois.ini says, RDAP first where there is a service")},
    {TRunFlag::Shard, "--shard", "", "I/N", Next, Text, "",
        QT_TRANSLATE_NOOP("Cli", "take only the I-th of N disjoint parts of the names, I from 0"),
        QT_TRANSLATE_NOOP("Cli", "0/1")},
    {TRunFlag::State, "--state", "", "FILE|none", Next, File, "",
        QT_TRANSLATE_NOOP("Cli", "where the run keeps its state, every 3 s and when stopped"),
        QT_TRANSLATE_NOOP("Cli", "the data\nfolder's domscout-cli.state.json, or .state.I-of-N.json for a shard")},
    {TRunFlag::Resume, "--resume", "", "FILE", InlineOnly, File, "",
        QT_TRANSLATE_NOOP("Cli",
            "go on with the run in the state file (FILE, else as --state says): its rules,\n"
            "its output file and format; other flags as given"),
        nullptr},
    {TRunFlag::Fresh, "--fresh", "", "", Switch, None, "",
        QT_TRANSLATE_NOOP("Cli",
            "start anew although the state file holds an unfinished run (its state is\n"
            "replaced); without it such a run is refused"),
        nullptr},
    {TRunFlag::Format, "--format", "", "F", Next, Words, "jsonl csv text", QT_TRANSLATE_NOOP("Cli", "jsonl|csv|text"),
        QT_TRANSLATE_NOOP("Cli", "text on a terminal, jsonl otherwise")},
    {TRunFlag::Output, "--output", "-o", "FILE", Next, File, "",
        QT_TRANSLATE_NOOP("Cli",
            "write the records to FILE, a regular file, emptied first; a resumed run\n"
            "cuts it back to its last state and appends, so that each name is written once\n"
            "even after a kill"),
        QT_TRANSLATE_NOOP("Cli", "standard output")},
    {TRunFlag::DataDir, "--data-dir", "", "DIR", Next, Folder, "",
        QT_TRANSLATE_NOOP("Cli", "folder of whois.ini and domscout.ini, which must exist"),
        QT_TRANSLATE_NOOP(
            "Cli", "$DOMSCOUT_HOME,\nthe program's folder when writable, else $XDG_CONFIG_HOME/domscout")},
    {TRunFlag::ZoneDir, "--zone-dir", "", "DIR", Next, Folder, "",
        QT_TRANSLATE_NOOP("Cli", "zone indexes: a name found in its extension's index is taken without a query\n"),
        QT_TRANSLATE_NOOP("Cli", "the data folder's zones/; see 'domscout-cli zone --help'")},
    {TRunFlag::ZoneMaxAge, "--zone-max-age", "", "D", Next, Text, "",
        QT_TRANSLATE_NOOP("Cli", "use an index only while its zone is at most D days old"),
        QT_TRANSLATE_NOOP("Cli", "the settings'\n[Zone] MaxAgeDays, 7")},
    {TRunFlag::NoZone, "--no-zone", "", "", Switch, None, "", QT_TRANSLATE_NOOP("Cli", "use no zone index"), nullptr},
    {TRunFlag::Stats, "--stats", "", "FILE", Next, File, "",
        QT_TRANSLATE_NOOP("Cli",
            "at the end, write each registry's figures (state, answers, throttled, failures,\n"
            "undecided, gap) to FILE as JSON"),
        QT_TRANSLATE_NOOP("Cli", "none")},
    {TRunFlag::Quiet, "--quiet", "-q", "", Switch, None, "",
        QT_TRANSLATE_NOOP("Cli", "no progress and no registry summary on standard error"), nullptr},
    {TRunFlag::Help, "--help", "-h", "", Switch, None, "", QT_TRANSLATE_NOOP("Cli", "this text"), nullptr},
    {TRunFlag::Version, "--version", "", "", Switch, None, "",
        QT_TRANSLATE_NOOP("Cli", "the program's version and those of Qt, libcurl and libidn2"), nullptr},
    // For the build: the manual page and the completions are made from it.
    {TRunFlag::FlagTable, "--flag-table", "", "", Switch, None, "", nullptr, nullptr},
};

// The flag templates deduce their Id from a std::span, which they could not do from the bare
// array. The array is static, so a pointer FindFlag returns stays valid.
std::span<const TCliFlag<TRunFlag>> RunFlags()
{
    return kRunFlags;
}

// Both bounds are allowed values. `value` is written only on success, so a caller may pass a field
// of the options directly and a refused text leaves it unchanged.
bool ParseCount(const std::string &text, int minimum, int maximum, int32_t &value)
{
    const std::optional<int> parsed = ParseDecimalInt(text);
    if (!parsed || *parsed < minimum || *parsed > maximum)
        return false;
    value = *parsed;
    return true;
}

// Items are trimmed and lowercased, empty ones dropped, and order and duplicates kept: "COM,,net"
// gives "com" and "net". A text of nothing but commas gives an empty list, which the caller must
// check for.
std::vector<std::string> SplitList(const std::string &text)
{
    std::vector<std::string> items;
    size_t start = 0;
    // `start` may equal the size after a trailing comma. For "com," it becomes 4, where substr is
    // still allowed and gives an empty item, which is dropped before the loop ends.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        // For the last item `comma` is npos; npos - start is then larger than what is left, and
        // substr cuts it to the end of the text.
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
    // Reached only by a value that is none of the enumerators; the switch has no default, so a
    // compiler can warn when a new format lacks its case.
    return "jsonl";
}

// The match is exact, including case: "csv" is found, "CSV" gives nothing.
std::optional<CliOptions::Format> FormatNamed(const std::string &name)
{
    const auto found = kFormats.find(name);
    return found == kFormats.end() ? std::nullopt : std::optional<CliOptions::Format>(found->second);
}

// Lets the search for a subcommand use this table without knowing TRunFlag, which is local to this
// file. --resume answers false, being InlineOnly: in "--resume zone" this table does not claim
// "zone" as a value.
bool RunFlagTakesNextAsValue(const std::string &word)
{
    const TCliFlag<TRunFlag> *flag = FindFlag(RunFlags(), word);
    return flag && flag->value == TFlagValue::Next;
}

// Flags are handled in the order given, and where a plain value is repeated the last one wins;
// --state and --resume=FILE must agree instead. The first mistake ends the parse with `error` set
// and no options returned, so later ones go unreported. On success `error` is not touched. Rules
// that involve several flags wait until the loop is done, because a flag may stand before or after
// those it has to fit.
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string> &arguments, std::string &error)
{
    CliOptions options;
    // Kept apart from options.config.mode so that a missing --mode can be told from a given one;
    // only a missing one is worked out from the other arguments.
    std::optional<RunMode> mode;
    std::string wordsFile;
    std::vector<std::string> names;
    const auto fail = [&error](const std::string &message) {
        error = message;
        return std::nullopt;
    };
    // `argument` holds a reference to `i` and moves it on when it takes the next word as a value,
    // so the loop's own step then passes that value.
    for (size_t i = 0; i < arguments.size(); ++i) {
        TCliArgument argument(arguments, i);
        const std::string &flag = argument.Flag();
        // Whatever follows the marker is a name, even "-x" or "zone"; the + 1 leaves out the
        // marker itself.
        if (flag == "--") {
            names.insert(names.end(), arguments.begin() + static_cast<long>(i) + 1, arguments.end());
            break;
        }
        const TCliFlag<TRunFlag> *entry = FindFlag(RunFlags(), flag);
        if (!entry) {
            // A lone "-" is no option and goes on as a name. As the value of --dict it never gets
            // here, because that flag has already taken it.
            if (flag.starts_with("-") && flag != "-")
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown option '%1'"), flag));
            names.push_back(arguments[i]);
            continue;
        }
        const bool hasInlineValue = argument.HasInlineValue();
        if (hasInlineValue && entry->value == TFlagValue::Switch)
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "%1 takes no value"), flag));
        // --resume takes its file only as --resume=FILE: a bare word after it is a NAME.
        const std::optional<std::string> given
            = entry->value == TFlagValue::Next || hasInlineValue ? argument.Value() : std::nullopt;
        // Tells a missing value from an empty one: "--prefix=" has a value and sets an empty
        // prefix, while "--prefix" as the last argument has none and is refused. The cases that
        // test value.empty() instead, such as the file and folder flags, refuse both.
        const bool hasValue = given.has_value();
        const std::string value = given.value_or(std::string());
        const auto needs = [&](const char *message) { return fail(CliText(message, flag)); };
        // --state FILE and --resume=FILE are one setting: given twice, the same file.
        const auto setStateFile = [&](const std::string &file) {
            // The comparison is of the text, not of the file it leads to: "run.json" and
            // "./run.json" count as different and are refused together.
            const QString path = QString::fromLocal8Bit(file.c_str());
            if (!options.stateFile.isEmpty() && options.stateFile != path)
                return false;
            options.stateFile = path;
            return true;
        };

        switch (entry->id) {
        case TRunFlag::Help:
            options.help = true;
            break;
        case TRunFlag::Version:
            options.version = true;
            break;
        case TRunFlag::FlagTable:
            options.flagTable = true;
            break;
        case TRunFlag::Mode:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a mode"));
            // Tested first because at() throws for a key that is not in the map.
            if (!kModes.count(value))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "unknown mode '%1' (single, random, sequential, dict, words)"), value));
            mode = kModes.at(value);
            break;
        case TRunFlag::Dict:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file or -"));
            // Assigned each time, not just set for "-", so that after "--dict - --dict a.txt" the
            // later file counts. The path keeps the "-" as well, which makes it non-empty and lets
            // the checks after the loop see that a dictionary was given.
            options.dictionaryFromStdin = value == "-";
            options.config.dictionaryPath = QString::fromLocal8Bit(value.c_str());
            break;
        case TRunFlag::Words:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            // Not put into dictionaryPath yet: a path there would make the choice of mode below
            // take the word list for a dictionary.
            wordsFile = value;
            break;
        case TRunFlag::Chars:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a kind"));
            // 7 is the length of "custom:", so "custom:abc" gives the characters "abc". A bare
            // "custom:" fails the size test, is not in kKinds either, and ends as an unknown kind.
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
            break;
        case TRunFlag::Length:
            // Without a value `value` is just empty, so hasValue is tested first; a good number
            // goes straight into the config.
            if (!hasValue || !ParseCount(value, 0, RunDefaults::kMaxNameLength, options.config.nameLength))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 0 to %2"), flag, RunDefaults::kMaxNameLength));
            break;
        case TRunFlag::Repeat:
            if (!hasValue || !ParseCount(value, 0, RunDefaults::kMaxNameLength, options.config.repeatCount))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 0 to %2"), flag, RunDefaults::kMaxNameLength));
            break;
        case TRunFlag::Prefix:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a text"));
            options.config.prefix = value;
            break;
        case TRunFlag::Suffix:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a text"));
            options.config.suffix = value;
            break;
        case TRunFlag::Ext:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a list of extensions"));
            options.config.extensions = SplitList(value);
            if (options.config.extensions.empty())
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--ext needs at least one extension")));
            // The items are already lowercase, so "COM" is looked up as "com". The first unknown
            // one ends the parse and is named in the message.
            for (const std::string &ext : options.config.extensions) {
                if (ExtFromText(ext) == InvalidDomainNameExt)
                    return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown extension '%1'"), ext));
            }
            break;
        case TRunFlag::Workers: {
            int32_t workers = 0;
            if (!hasValue || !ParseCount(value, 1, 1000, workers))
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "%1 needs a number from 1 to 1000"), flag));
            options.workers = workers;
            break;
        }
        case TRunFlag::Shard: {
            // "i/n", i from 0 to n-1: a Kubernetes job index fits as it is.
            const size_t slash = hasValue ? value.find('/') : std::string::npos;
            int32_t index = 0;
            int32_t count = 0;
            // The count is read first because it bounds the index: "3/4" sets count 4 and allows 0
            // to 3, so it passes, while "4/4" is refused. A missing value or slash leaves `slash`
            // at npos, and the || stops before substr is reached.
            if (slash == std::string::npos || !ParseCount(value.substr(slash + 1), 1, 1000000, count)
                || !ParseCount(value.substr(0, slash), 0, count - 1, index))
                return fail(CliText(
                    QT_TRANSLATE_NOOP("Cli", "--shard needs i/n with n from 1 to 1000000 and i from 0 to n-1")));
            options.config.shardIndex = index;
            options.config.shardCount = count;
            break;
        }
        case TRunFlag::Resume:
            // A bare --resume only sets this, leaving the file to --state or, without it, unset.
            // "--resume=" is a mistake, not another way to write the bare flag.
            options.resume = true;
            if (hasInlineValue) {
                if (value.empty())
                    return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
                if (!setStateFile(value))
                    return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--state and --resume=FILE name different files")));
            }
            break;
        case TRunFlag::Fresh:
            options.fresh = true;
            break;
        case TRunFlag::State:
            // True for a missing value as well as for an empty one. The word "none" is stored like
            // a path; nothing in this parser treats it apart.
            if (value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            if (!setStateFile(value))
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "--state and --resume=FILE name different files")));
            break;
        case TRunFlag::Output:
            if (value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            options.outputFile = QString::fromLocal8Bit(value.c_str());
            break;
        case TRunFlag::FastDns:
            options.fastDns = true;
            break;
        case TRunFlag::Method: {
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a method"));
            // The name is looked up by the checkers' own function, so the accepted words are
            // decided there; the flag's entry and the message below only repeat them.
            const std::optional<CheckMethod> method = CheckMethodNamed(value);
            if (!method)
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown method '%1' (auto, rdap, whois)"), value));
            options.config.method = *method;
            break;
        }
        case TRunFlag::Format:
            if (!hasValue)
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a format"));
            if (!kFormats.count(value))
                return fail(CliText(QT_TRANSLATE_NOOP("Cli", "unknown format '%1' (jsonl, csv, text)"), value));
            options.format = kFormats.at(value);
            break;
        case TRunFlag::DataDir:
            if (value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"));
            options.dataDir = QString::fromLocal8Bit(value.c_str());
            break;
        case TRunFlag::ZoneDir:
            if (value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a folder"));
            options.zoneDir = QString::fromLocal8Bit(value.c_str());
            break;
        case TRunFlag::NoZone:
            options.noZone = true;
            break;
        case TRunFlag::ZoneMaxAge: {
            int32_t days = 0;
            // 0 is a valid age, so the value cannot double as a sign that the flag was missing or
            // wrong; hasValue and the result of ParseCount say that.
            if (!hasValue || !ParseCount(value, 0, 3650, days))
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a number of days, 0 to 3650"));
            options.zoneMaxAgeDays = days;
            break;
        }
        case TRunFlag::Stats:
            if (value.empty())
                return needs(QT_TRANSLATE_NOOP("Cli", "%1 needs a file"));
            options.statsFile = QString::fromLocal8Bit(value.c_str());
            break;
        case TRunFlag::Quiet:
            options.quiet = true;
            break;
        }
    }
    // Returns before the combinations are checked, so "--help --resume --fresh" still gives the
    // help. A wrong flag or value anywhere before "--" has already failed in the loop, even with
    // --help present.
    if (options.help || options.version || options.flagTable)
        return options;
    if (options.resume && options.fresh)
        return fail(CliText(QT_TRANSLATE_NOOP(
            "Cli", "--resume goes on with the state file's run and --fresh starts over: give one of them")));
    // Returns before a mode is chosen, so options.config.mode is not set here for a resumed run.
    // Only the mode and the sources of names are refused; flags such as --workers stay in the
    // options.
    if (options.resume) {
        // The rules come from the state file.
        if (mode || !names.empty() || !options.config.dictionaryPath.isEmpty() || !wordsFile.empty())
            return fail(CliText(QT_TRANSLATE_NOOP(
                "Cli", "--resume takes its rules from the state file: give no NAMEs, --mode, --dict or --words")));
        return options;
    }

    // Names win over --dict, and --dict over --words; random and sequential are never inferred and
    // need --mode. The last arm is a typed empty optional, since a RunMode and std::nullopt have
    // no common type for the conditional.
    if (!mode)
        mode = !names.empty()                          ? RunMode::SingleName
            : !options.config.dictionaryPath.isEmpty() ? RunMode::Dictionary
            : !wordsFile.empty()                       ? RunMode::WordList
                                                       : std::optional<RunMode>();
    if (!mode)
        return fail(
            CliText(QT_TRANSLATE_NOOP("Cli", "nothing to check: give NAMEs, --dict FILE, --words FILE or --mode")));
    // The switch goes by *mode, so the SingleName case may still change this field.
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
        // Filled for one name too: "a" sets singleName and a list of one, while "a b" leaves
        // singleName alone and becomes a WordList run over both.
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
        // A word list run reuses the dictionary's field for its file, so this replaces a path
        // --dict may have put there. With names alone wordsFile is empty, and so is the path.
        options.config.dictionaryPath = QString::fromLocal8Bit(wordsFile.c_str()); // read by the run
        break;
    case RunMode::Random:
    case RunMode::Sequential:
        // These modes generate their names from the length and characters, so given names would
        // have no place in the run.
        if (!names.empty())
            return fail(CliText(QT_TRANSLATE_NOOP("Cli", "NAMEs are only for --mode single or words")));
        break;
    }
    return options;
}

// Only the middle part comes from kRunFlags and follows a change there by itself. The usage, the
// pinyin paragraph, the record fields and the exit codes are written by hand and have to be kept
// in step with the program.
std::string CliHelpText()
{
    return CliText(QT_TRANSLATE_NOOP("Cli",
               "usage: domscout-cli [options] [NAME...]\n"
               "       domscout-cli [options] zone import FILE --ext EXT | zone list\n"
               "       domscout-cli pinyin [--separator S] [--initials] [TEXT...|-]\n"
               "Checks which domain names are still free and writes one record per decided name.\n"
               "Options may stand before or after the subcommands 'zone' and 'pinyin'; to check a name that\n"
               "is a subcommand's word, give it after '--'.\n"))
        + "\n" + FlagHelpLines(RunFlags()) + "\n"
        + CliText(QT_TRANSLATE_NOOP("Cli",
            "'pinyin' writes the pinyin of each TEXT (or of each line of standard input) on a line of its\n"
            "own, as the batch window does: --separator S between syllables (default: none), --initials for\n"
            "the first letters only; see 'domscout-cli pinyin --help'.\n"
            "\n"
            "Records carry name, ext, verdict (free, taken or unknown), reason, expiry, method, server,\n"
            "checked_at, unicode (an IDN's Unicode form, else empty) and reason_code (the reason as a fixed\n"
            "word: timeout, throttled, ...; empty for a plain verdict).\n"
            "\n"
            "Exit codes:\n"
            "  0  the run ended with every name decided\n"
            "  1  failed (a file could not be read or written)\n"
            "  2  usage: a wrong flag, value or data folder, or the state file is in use or holds an unfinished run\n"
            "  3  interrupted (SIGINT, SIGTERM or standard output closed); --resume goes on\n"
            "  4  the run ended but some names are undecided (standard error says how many and why)\n"));
}

// The empty command marks a search, so each of these lines begins with a tab. --flag-table has no
// help text and is therefore left out of its own output.
std::string RunFlagTable()
{
    return FlagTableLines("", RunFlags());
}

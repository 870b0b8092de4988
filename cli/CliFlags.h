#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One argument of a command line as a parser meets it: "--flag=value" is
// split into its flag and value; Value() gives that value, or else takes
// the next argument (moving `at` past it).
class TCliArgument {
public:
    TCliArgument(const std::vector<std::string> &arguments, size_t &at);
    const std::string &Flag() const { return flag_; }
    bool HasInlineValue() const { return inlineValue_.has_value(); }
    std::optional<std::string> Value();

private:
    const std::vector<std::string> &arguments_;
    size_t &at_;
    std::string flag_;
    std::optional<std::string> inlineValue_;
};

// How a flag takes its value.
enum class TFlagValue {
    Switch,     // "--quiet"; "--quiet=x" is a mistake
    Next,       // "--mode random" or "--mode=random"
    InlineOnly, // only "--resume=FILE": a word after the bare flag is not its value
};

// What a shell offers for a flag's value.
enum class TFlagCompletion {
    None, // a switch
    Text, // anything; nothing to offer
    File,
    Folder,
    Words,      // the entry's fixed words
    Extensions, // a comma-separated list of the extensions the program knows
};

// One flag of a command: the one entry its parser and its --help read; the
// manual page is made from that --help, the shell completions from the
// entries through --flag-table.
template <typename Id> struct TCliFlag {
    Id id;
    std::string_view longName;  // "--workers"
    std::string_view shortName; // "-j"; empty: none
    std::string_view valueName; // "N", "FILE|-"; empty for a switch
    TFlagValue value;
    TFlagCompletion completion;
    std::string_view words;  // for TFlagCompletion::Words, separated by blanks
    const char *help;        // QT_TRANSLATE_NOOP("Cli", ...); "\n" starts a continuation line; nullptr: hidden
    const char *defaultText; // QT_TRANSLATE_NOOP("Cli", ...) or nullptr for none
};

// The entry a word of the command line names ("-j", "--workers", without any
// "=VALUE"); nullptr for none.
template <typename Id> const TCliFlag<Id> *FindFlag(std::span<const TCliFlag<Id>> flags, std::string_view word)
{
    for (const TCliFlag<Id> &flag : flags) {
        if (word == flag.longName || (!flag.shortName.empty() && word == flag.shortName))
            return &flag;
    }
    return nullptr;
}

// The help of one flag, translated: its forms, then its help with its
// default; continuation lines indented. Empty for a hidden flag.
std::string FlagHelpLine(std::string_view longName, std::string_view shortName, std::string_view valueName,
    TFlagValue value, const char *help, const char *defaultText);

template <typename Id> std::string FlagHelpLines(std::span<const TCliFlag<Id>> flags)
{
    std::string lines;
    for (const TCliFlag<Id> &flag : flags)
        lines += FlagHelpLine(flag.longName, flag.shortName, flag.valueName, flag.value, flag.help, flag.defaultText);
    return lines;
}

// The flags as the build's scripts read them (--flag-table): one line a
// flag, tab-separated: command ("" for a search, "zone", "pinyin"), long
// name, short name, value name, how the value is given (none, next,
// inline), what completes it (none, text, file, folder, words, extensions),
// its words (for extensions: every extension the program knows) and its
// help on one line without its default. Hidden flags are left out.
std::string FlagTableLine(std::string_view command, std::string_view longName, std::string_view shortName,
    std::string_view valueName, TFlagValue value, TFlagCompletion completion, std::string_view words, const char *help);

template <typename Id> std::string FlagTableLines(std::string_view command, std::span<const TCliFlag<Id>> flags)
{
    std::string lines;
    for (const TCliFlag<Id> &flag : flags) {
        if (flag.help)
            lines += FlagTableLine(command, flag.longName, flag.shortName, flag.valueName, flag.value, flag.completion,
                flag.words, flag.help);
    }
    return lines;
}

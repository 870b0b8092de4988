/*
 * Holds what the flag tables of all commands share: splitting one argument into flag and value,
 * and writing one entry as a help line or as a tab-separated table line. The templates in the
 * header loop over the entries and call these functions with the plain fields, so nothing here
 * depends on a command's Id type.
 */
#include "CliFlags.h"

#include "CliText.h"

#include "engine/Extensions.h"
#include "util/TextTools.h"

#include <algorithm>

namespace {

// Where the help of a flag begins: the widest forms ("-o, --output FILE")
// and two blanks.
constexpr size_t kHelpColumn = 21;

std::string_view ValueWord(TFlagValue value)
{
    switch (value) {
    case TFlagValue::Switch:
        return "none";
    case TFlagValue::Next:
        return "next";
    case TFlagValue::InlineOnly:
        return "inline";
    }
    return "none";
}

std::string_view CompletionWord(TFlagCompletion completion)
{
    switch (completion) {
    case TFlagCompletion::None:
        return "none";
    case TFlagCompletion::Text:
        return "text";
    case TFlagCompletion::File:
        return "file";
    case TFlagCompletion::Folder:
        return "folder";
    case TFlagCompletion::Words:
        return "words";
    case TFlagCompletion::Extensions:
        return "extensions";
    }
    return "none";
}

} // namespace

std::string FlagHelpLine(std::string_view longName, std::string_view shortName, std::string_view valueName,
    TFlagValue value, const char *help, const char *defaultText)
{
    if (!help)
        return {};
    std::string forms
        = shortName.empty() ? std::string(longName) : std::string(shortName) + ", " + std::string(longName);
    if (!valueName.empty())
        forms += value == TFlagValue::InlineOnly ? "[=" + std::string(valueName) + "]" : " " + std::string(valueName);
    const std::string text = defaultText
        ? CliText(QT_TRANSLATE_NOOP("Cli", "%1 (default: %2)"), CliText(help), CliText(defaultText))
        : CliText(help);
    const size_t start = 2 + forms.size() + 2;
    // "--dict FILE|-" has 13 characters, so start is 17 and 21 - 17 + 2 = 6 blanks bring the help
    // to column 21. Wider forms keep two blanks and push it right.
    std::string line = "  " + forms + std::string(start < kHelpColumn ? kHelpColumn - start + 2 : 2, ' ');
    bool lineStart = false; // a blank that begins a continuation line is the indent's
    for (const char c : text) {
        if (c == ' ' && lineStart)
            continue;
        lineStart = c == '\n';
        line += lineStart ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    }
    return line + "\n";
}

std::string FlagTableLine(std::string_view command, std::string_view longName, std::string_view shortName,
    std::string_view valueName, TFlagValue value, TFlagCompletion completion, std::string_view words, const char *help)
{
    std::string known(words);
    if (completion == TFlagCompletion::Extensions) {
        for (int i = 0; i < DomainNameExtCount; ++i)
            known += (known.empty() ? "" : " ") + ExtToText(static_cast<TDomainNameExt>(i));
    }
    std::string line(command);
    // An empty column still gets its tab, so each field keeps its position.
    for (const std::string_view column :
        {longName, shortName, valueName, ValueWord(value), CompletionWord(completion), std::string_view(known)})
        line += "\t" + std::string(column);
    std::string oneLine = CliText(help);
    // A newline would split the row. Replacing it before the trim turns one at the end into a
    // blank.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    return line + "\t" + std::string(TrimBlanks(oneLine)) + "\n";
}

TCliArgument::TCliArgument(const std::vector<std::string> &arguments, size_t &at)
    : arguments_(arguments), at_(at), flag_(arguments[at])
{
    // Splits at the first '=', so "--prefix=a=b" gives "a=b", and "--prefix=" gives an empty value
    // that still counts as given. "-j=4" stays whole.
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
    // Moves the caller's index too, so its loop steps over the value. A second call would take a
    // further argument.
    return arguments_[++at_];
}

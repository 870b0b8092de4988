#pragma once

#include "engine/RunConfig.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// What the command line asks for.
struct CliOptions {
    enum class Format { Text, Jsonl, Csv };

    RunConfig config; // the rules; the settings are filled in by ConfigForRun
    // Flags that stand in for the settings file's values; unset, the file's.
    std::optional<int32_t> workers;
    bool fastDns = false; // on whatever the file says
    QString zoneDir;      // empty: the data folder's zones/
    bool noZone = false;  // also over --zone-dir
    std::optional<int32_t> zoneMaxAgeDays;
    bool dictionaryFromStdin = false;
    std::optional<Format> format; // none: text on a terminal, jsonl otherwise
    QString outputFile;           // empty: standard output
    QString dataDir;
    bool resume = false; // go on with the state file's run
    bool fresh = false;  // start anew over an unfinished run's state
    QString stateFile;   // empty: the data folder's, named after the shard
    QString statsFile;   // empty: no registry figures written at the end
    bool quiet = false;
    bool help = false;
    bool version = false;
    bool flagTable = false; // --flag-table, for the build's manual page and completions
};

// The word of a format on the command line and in a run's state ("jsonl").
std::string FormatName(CliOptions::Format format);
std::optional<CliOptions::Format> FormatNamed(const std::string &name);

// A subcommand among the arguments, wherever the global flags stand.
struct CliSubcommand {
    std::string name;                   // empty: none, the arguments describe a run of checks
    std::vector<std::string> arguments; // every argument but the subcommand's word, in their order
};

// The first bare word that names a subcommand ("zone"), skipping the values
// of flags; the words after "--" are always names.
CliSubcommand FindSubcommand(const std::vector<std::string> &arguments);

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

// Parses the arguments after the program name. On a mistake returns nothing
// and sets `error` to a one-line message.
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string> &arguments, std::string &error);

// The --help text: every flag with its default.
std::string CliHelpText();

// Every flag of every command, one a line, as FlagTableLines writes them.
std::string CliFlagTable();

// The --version text: the program's version and those of the libraries it
// talks through.
std::string CliVersionText();

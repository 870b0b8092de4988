#pragma once

#include "CliVersion.h"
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

// Whether a search's flag takes the next argument as its value.
bool RunFlagTakesNextAsValue(const std::string &word);

// Parses the arguments after the program name. On a mistake returns nothing
// and sets `error` to a one-line message.
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string> &arguments, std::string &error);

// The --help text: every flag with its default.
std::string CliHelpText();

// The --flag-table lines of a search's flags (see FlagTableLines).
std::string RunFlagTable();

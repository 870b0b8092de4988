#pragma once

#include <string>
#include <vector>

// A subcommand among the arguments, wherever the global flags stand.
struct CliSubcommand {
    std::string name;                   // empty: none, the arguments describe a run of checks
    std::vector<std::string> arguments; // every argument but the subcommand's word, in their order
};

// The first bare word that names a subcommand ("zone"), skipping the values
// of flags; the words after "--" are always names.
CliSubcommand FindSubcommand(const std::vector<std::string> &arguments);

// Every flag of every command, one a line, as FlagTableLines writes them.
std::string CliFlagTable();

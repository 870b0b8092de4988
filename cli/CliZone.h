#pragma once

#include "CliFlags.h"

#include <span>
#include <string>
#include <vector>

enum class TZoneFlag { Ext, ZoneDir, DataDir, Quiet, Help, Version, Format, Workers };

// The flags 'zone' takes.
std::span<const TCliFlag<TZoneFlag>> ZoneFlags();

// "domscout-cli zone ...": imports a zone file into the zone indexes, or
// lists them with their age. `arguments` follow the word "zone". Returns
// the exit code.
int RunZoneCommand(const std::vector<std::string> &arguments);

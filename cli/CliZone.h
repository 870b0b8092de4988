#pragma once

#include <string>
#include <vector>

// "domscout-cli zone ...": imports a zone file into the zone indexes, or
// lists them with their age. `arguments` follow the word "zone". Returns
// the exit code.
int RunZoneCommand(const std::vector<std::string> &arguments);

#pragma once

#include <string>

// The --version text: the program's version and those of the libraries it
// talks through.
std::string CliVersionText();

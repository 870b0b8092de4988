#pragma once

#include "CliFlags.h"

#include <span>
#include <string>
#include <vector>

enum class TPinyinFlag { Separator, Initials, Help, Version, DataDir, Format, Workers, Quiet };

// The flags 'pinyin' takes.
std::span<const TCliFlag<TPinyinFlag>> PinyinFlags();

// "domscout-cli pinyin [TEXT...|-]": each TEXT, or each line of standard
// input, becomes one line of pinyin on standard output, as the batch
// converter writes it. `arguments` follow the word "pinyin". Returns the
// exit code.
int RunPinyinCommand(const std::vector<std::string> &arguments);

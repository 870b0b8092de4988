#pragma once

#include <cstddef>
#include <string_view>

// How many terminal columns a character takes: two for the wide characters
// of East Asian scripts (Chinese, Japanese, Korean, full-width forms), one
// for the others.
size_t CharacterColumns(char32_t character);

// The columns UTF-8 `text` takes on a terminal.
size_t TerminalColumns(std::string_view text);

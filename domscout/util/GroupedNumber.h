#pragma once

#include <QString>

#include <cstdint>

// A count as the interface's language writes it, thousands grouped
// ("12,345"): the status line, the tab captions and the messages all say
// their numbers this way.
QString GroupedNumber(int64_t value);

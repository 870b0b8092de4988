// Fuzz target: any bytes as a saved run state. A state that reads must
// write back to a text that reads as the same state.
#include "engine/RunState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    QString why;
    const std::optional<TRunState> state = ParseRunState(bytes, why);
    if (!state)
        return 0;
    const std::string written = RunStateJson(*state, RunRulesJson(state->config));
    const std::optional<TRunState> again = ParseRunState(written, why);
    if (!again || RunStateJson(*again, RunRulesJson(again->config)) != written)
        std::abort();
    return 0;
}

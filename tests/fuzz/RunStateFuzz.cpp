// Fuzz target: any bytes as a saved run state. A state that reads must
// write out to a text that reads back as the same state.
#include "engine/RunState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameState(const TRunState &a, const TRunState &b)
{
    if (a.work.sourcePosition != b.work.sourcePosition || a.work.drawnCount != b.work.drawnCount
        || a.freeCount != b.freeCount || a.takenCount != b.takenCount || a.unknownCount != b.unknownCount
        || a.work.undecided.size() != b.work.undecided.size() || a.output != b.output || a.dictionary != b.dictionary)
        return false;
    for (size_t i = 0; i < a.work.undecided.size(); ++i) {
        const TJob &x = a.work.undecided[i];
        const TJob &y = b.work.undecided[i];
        if (x.label != y.label || x.ext != y.ext || x.tries != y.tries)
            return false;
    }
    return RunRulesJson(a.config) == RunRulesJson(b.config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    QString why;
    const std::optional<TRunState> state = ParseRunState(bytes, why);
    if (!state)
        return 0;
    const std::optional<TRunState> again = ParseRunState(RunStateJson(*state, RunRulesJson(state->config)), why);
    if (!again || !SameState(*state, *again))
        std::abort();
    return 0;
}

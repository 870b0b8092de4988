#pragma once

#include "engine/ResultStore.h"

#include <vector>

// The rows of one verdict a result store holds, in the order they were filed.
inline std::vector<TDecidedName> StoredRows(const TResultStore &store, Verdict verdict)
{
    std::vector<TDecidedName> rows;
    for (const TDecidedName &row : store.Rows()) {
        if (row.verdict == verdict)
            rows.push_back(row);
    }
    return rows;
}

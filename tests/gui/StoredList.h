#pragma once

#include "engine/ResultStore.h"
#include "ui/ResultListModel.h"

#include <utility>
#include <vector>

namespace stored_list_detail {
struct TStoreFirst {
    TResultStore store;
};
} // namespace stored_list_detail

// A result list over a store of its own, filled the way a run fills it:
// every row appended is filed in the store with the list's verdict.
class TStoredList : private stored_list_detail::TStoreFirst, public TResultListModel {
public:
    explicit TStoredList(Verdict holds) : TResultListModel(store, holds) { }

    TResultStore &Store() { return store; }
    void Append(TDecidedName row)
    {
        std::vector<TDecidedName> one;
        one.push_back(std::move(row));
        AppendRows(std::move(one));
    }
    void AppendRows(std::vector<TDecidedName> rows)
    {
        for (TDecidedName &row : rows)
            row.verdict = Holds();
        store.File(std::move(rows));
    }
};

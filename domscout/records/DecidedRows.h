#pragma once

#include "checkers/Outcome.h"
#include "records/DecidedName.h"
#include "records/ResultColumn.h"

#include <QString>

// A list of decided names as an export reads it: every row in the order the
// list shows them, and a row's texts as the list shows them.
class TDecidedRows {
public:
    virtual ~TDecidedRows() = default;
    // The verdict every row of the list has.
    virtual Verdict Holds() const = 0;
    virtual int Count() const = 0;
    virtual const TDecidedName &Row(int row) const = 0;
    virtual QString ItemText(int row, ResultColumn column) const = 0;

protected:
    TDecidedRows() = default;
    TDecidedRows(const TDecidedRows &) = default;
    TDecidedRows &operator=(const TDecidedRows &) = default;
};

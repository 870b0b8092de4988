#pragma once

#include "records/DecidedRows.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A result list: the names still free (five columns), the names taken (six
// columns) or the names that could not be decided (five: name, length,
// reason, tries). Rows are typed; the column texts are made when asked for.
class TResultListModel : public QAbstractTableModel, public TDecidedRows {
    Q_OBJECT

public:
    enum class Kind { Free, Taken, Unknown };

    explicit TResultListModel(Kind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Kind ListKind() const { return kind_; }
    Verdict Holds() const override;
    void Append(TDecidedName row);
    // Many rows in one insertion (one notice to the views).
    void AppendRows(std::vector<TDecidedName> rows);
    void Clear();
    // Takes out every row whose name is in `names`; returns how many.
    int RemoveNames(const std::set<std::string> &names);
    int Count() const override { return static_cast<int>(rows_.size()); }
    // A hidden list keeps every row but shows none: its views see no rows
    // until it is shown again.
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    const TDecidedName &Row(int row) const override { return rows_[shownOrder_[static_cast<size_t>(row)]]; }
    // The text that column `column` shows for row `row` (column 0: the name).
    QString ItemText(int row, int column) const override;
    // The text a column shows on every row alike ("双击进行注册"), or empty
    // for a column of the rows' own values.
    QString HintText(int column) const;

    static QString ExpiryText(double expiryDate);

    // Reorders the rows by one column, keeping equal rows in their order.
    void SortByColumn(int column, bool ascending);
    // A click on a column's header: ascending first, then each further click
    // on the same column reverses it. Every column keeps its own direction.
    void ColumnClick(int column);
    // 0 never sorted, 1 last sorted ascending, 2 last sorted descending.
    int SortTag(int column) const;

private:
    Kind kind_;
    bool hidden_ = false;
    std::vector<TDecidedName> rows_;     // in the order they came
    std::vector<uint32_t> shownOrder_; // where in rows_ each shown row is stored
    std::vector<int> sortTags_;
};

// The comparison of two items of a result list by column k (see CompareListSortKeys).
int CompareListItems(const TResultListModel &list, int firstRow, int secondRow, int column);

#pragma once

#include "records/DecidedRows.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

class TResultStore;

// A result list, a view of the result store's rows of one verdict: the names
// still free, the names taken or the names that could not be decided, each
// with its columns (ColumnsOf). The column texts are made when asked for; the
// list keeps only its own order of the rows.
class TResultListModel : public QAbstractTableModel, public TDecidedRows {
    Q_OBJECT

public:
    TResultListModel(const TResultStore &store, Verdict holds, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Verdict Holds() const override { return holds_; }
    int Count() const override { return static_cast<int>(shownOrder_.size()); }
    // A hidden list keeps every row but shows none: its views see no rows
    // until it is shown again.
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }
    const TDecidedName &Row(int row) const override;
    QString ItemText(int row, ResultColumn column) const override;
    // What the column at `section` (as the view counts them) shows.
    ResultColumn ColumnAt(int section) const;
    // The text a column shows on every row alike ("双击进行注册"), or empty
    // for a column of the rows' own values.
    static QString HintText(ResultColumn column);
    static QString Caption(ResultColumn column);

    static QString ExpiryText(double expiryDate);

    // Reorders the rows by one column, keeping equal rows in their order.
    void SortByColumn(int column, bool ascending);
    // A click on a column's header: ascending first, then each further click
    // on the same column reverses it. Every column keeps its own direction.
    void ColumnClick(int column);
    // 0 never sorted, 1 last sorted ascending, 2 last sorted descending.
    int SortTag(int column) const;

private:
    // New rows of the store: this list's go to its end.
    void TakeFiledRows(qsizetype first, qsizetype count);
    void Empty();
    void Renumber(const std::vector<uint32_t> &newIndexOf);

    const TResultStore &store_;
    Verdict holds_;
    bool hidden_ = false;
    std::vector<uint32_t> shownOrder_; // where in the store each shown row is stored
    std::vector<int> sortTags_;
};

// The comparison of two items of a result list by the column at `column` (see CompareListSortKeys).
int CompareListItems(const TResultListModel &list, int firstRow, int secondRow, int column);

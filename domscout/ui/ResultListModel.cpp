/*
 * Presents the store's rows of one verdict as a Qt table without copying them: shownOrder_ holds
 * store positions, so a row number is looked up there first and in the store second. The store's
 * signals keep that list in step: filed rows are appended, renumbered ones are mapped or dropped,
 * and clearing empties it. Cell texts are made on request, and the sort reads those same texts for
 * the columns other than name and length. Sorting permutes shownOrder_ and carries the persistent
 * indexes along, leaving the store as it is. Hiding changes only the row count that views see;
 * Count() and Row() go on serving the full list.
 */
#include "ui/ResultListModel.h"

#include "checkers/RecordFacts.h"
#include "engine/ResultStore.h"
#include "util/IdnName.h"
#include "util/ListCompare.h"
#include "util/TextTools.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <numeric>

// sortTags_ takes its size from columnCount(), which reads holds_, so holds_ must stay declared
// before sortTags_ in the class.
TResultListModel::TResultListModel(const TResultStore &store, Verdict holds, QObject *parent)
    : QAbstractTableModel(parent), store_(store), holds_(holds), sortTags_(static_cast<size_t>(columnCount()), 0)
{
    connect(&store, &TResultStore::RowsFiled, this, &TResultListModel::TakeFiledRows);
    connect(&store, &TResultStore::Cleared, this, &TResultListModel::Empty);
    connect(&store, &TResultStore::RowsRenumbered, this, &TResultListModel::Renumber);
    // Rows filed before this list existed sent their signal without it, so they are taken here by
    // the same path as later ones.
    TakeFiledRows(0, static_cast<qsizetype>(store.Rows().size()));
}

// There is no range check: the caller passes a row from 0 to Count() - 1. The reference points
// into the store, and the lookup works for a hidden list too.
const TDecidedName &TResultListModel::Row(int row) const
{
    return store_.Rows()[shownOrder_[static_cast<size_t>(row)]];
}

int TResultListModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() || hidden_ ? 0 : Count();
}

void TResultListModel::SetHidden(bool hidden)
{
    // Setting the same state again must not reset the model, because a reset makes attached views
    // drop their selection.
    if (hidden == hidden_)
        return;
    beginResetModel();
    hidden_ = hidden;
    endResetModel();
}

int TResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(ColumnsOf(holds_).size());
}

ResultColumn TResultListModel::ColumnAt(int section) const
{
    const std::span<const ResultColumn> columns = ColumnsOf(holds_);
    // A section outside the list's columns reads as Filler, whose caption and cell text are both
    // empty, so callers need no check of their own.
    return section >= 0 && static_cast<size_t>(section) < columns.size() ? columns[static_cast<size_t>(section)]
                                                                         : ResultColumn::Filler;
}

QString TResultListModel::Caption(ResultColumn column)
{
    switch (column) {
    case ResultColumn::Name:
        return QCoreApplication::translate("ResultListModel", "域名名称");
    case ResultColumn::Length:
        return QCoreApplication::translate("ResultListModel", "长度");
    case ResultColumn::Expiry:
        return QCoreApplication::translate("ResultListModel", "失效日期");
    case ResultColumn::Reason:
        return QCoreApplication::translate("ResultListModel", "原因");
    case ResultColumn::Tries:
        return QCoreApplication::translate("ResultListModel", "查询次数");
    case ResultColumn::RegisterHint:
        return QCoreApplication::translate("ResultListModel", "注册域名向导");
    case ResultColumn::OpenSiteHint:
        return QCoreApplication::translate("ResultListModel", "打开网站浏览");
    case ResultColumn::ExtrasHint:
        return QCoreApplication::translate("ResultListModel", "扩展功能");
    case ResultColumn::Filler:
        break;
    }
    return {};
}

QString TResultListModel::ExpiryText(double expiryDate)
{
    // Zero stands for a date that is not known and gets a word instead of a date.
    if (expiryDate == 0)
        return QCoreApplication::translate("ResultListModel", "未知");
    // The text follows the default locale's short format. A sort by this column works on that
    // text, so the format must remain one that ReadListText can read as a date.
    const QDate date = ExpiryDateOf(expiryDate);
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString TResultListModel::ItemText(int row, ResultColumn column) const
{
    const TDecidedName &item = Row(row);
    switch (column) {
    case ResultColumn::Name:
        // Names are asked in ASCII; an IDN is shown in its own script beside that.
        if (IsAscii(item.domainName))
            return QString::fromStdString(IdnDisplayName(item.domainName));
        // A name with bytes outside ASCII is decoded as GBK.
        return GbkToQString(item.domainName);
    case ResultColumn::Length:
        return QString::number(item.labelLength);
    case ResultColumn::Expiry:
        // A registration that is ending says so beside its date.
        if (item.reason.empty())
            return ExpiryText(item.expiryDate);
        return ExpiryText(item.expiryDate)
            + QCoreApplication::translate("ResultListModel", "（%1）").arg(QString::fromStdString(item.reason));
    case ResultColumn::Reason:
        return QString::fromStdString(item.reason);
    case ResultColumn::Tries:
        return QString::number(item.tries);
    case ResultColumn::RegisterHint:
    case ResultColumn::OpenSiteHint:
    case ResultColumn::ExtrasHint:
    case ResultColumn::Filler:
        break;
    }
    // Only the columns without a value of their own get here; Filler ends up with an empty text.
    return HintText(column);
}

QString TResultListModel::HintText(ResultColumn column)
{
    switch (column) {
    case ResultColumn::RegisterHint:
        return QCoreApplication::translate("ResultListModel", "双击进行注册");
    case ResultColumn::OpenSiteHint:
        return QCoreApplication::translate("ResultListModel", "双击打开网站");
    case ResultColumn::ExtrasHint:
        return QCoreApplication::translate("ResultListModel", "右键菜单扩展功能");
    case ResultColumn::Name:
    case ResultColumn::Length:
    case ResultColumn::Expiry:
    case ResultColumn::Reason:
    case ResultColumn::Tries:
    case ResultColumn::Filler:
        break;
    }
    return {};
}

QVariant TResultListModel::data(const QModelIndex &index, int role) const
{
    // Row() does not check its argument, so an index kept from before the list shrank has to be
    // stopped here.
    if (!index.isValid() || index.row() >= Count())
        return {};
    if (role == Qt::DisplayRole)
        return ItemText(index.row(), ColumnAt(index.column()));
    if (role == Qt::TextAlignmentRole)
        return ColumnAt(index.column()) == ResultColumn::Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                              : QVariant(Qt::AlignCenter);
    return {};
}

QVariant TResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return Caption(ColumnAt(section));
    if (role == Qt::TextAlignmentRole)
        return ColumnAt(section) == ResultColumn::Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : QVariant(Qt::AlignCenter);
    return {};
}

// Takes the store positions first to first + count - 1 and keeps those with this list's verdict.
// They go to the end even after a sort, so a sorted list stays sorted only up to the rows that
// came later.
void TResultListModel::TakeFiledRows(qsizetype first, qsizetype count)
{
    const std::deque<TDecidedName> &rows = store_.Rows();
    std::vector<uint32_t> added;
    for (auto at = static_cast<size_t>(first); at < static_cast<size_t>(first + count); ++at) {
        if (rows[at].verdict == holds_)
            added.push_back(static_cast<uint32_t>(at));
    }
    // Qt needs a range of at least one row; with nothing added the last row would come before the
    // first.
    if (added.empty())
        return;
    // With 5 rows listed and 3 added, rows 5 to 7 are announced.
    const int at = Count();
    // Views of a hidden list count zero rows, so an insertion must not be announced to them. The
    // reset in SetHidden brings these rows into view later.
    if (!hidden_)
        beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    shownOrder_.insert(shownOrder_.end(), added.begin(), added.end());
    if (!hidden_)
        endInsertRows();
}

// newIndexOf is read by old store position and gives the new one, or kRowGone. If shownOrder_ is
// 4, 0, 2 and the store maps 0 to 0, 4 to 3 and drops 2, the result is 3, 0: the shown order
// survives.
void TResultListModel::Renumber(const std::vector<uint32_t> &newIndexOf)
{
    std::vector<uint32_t> renumbered;
    renumbered.reserve(shownOrder_.size());
    for (const uint32_t stored : shownOrder_) {
        if (newIndexOf[stored] != TResultStore::kRowGone)
            renumbered.push_back(newIndexOf[stored]);
    }
    // Rows that only moved in the store are the same rows at the same places here.
    if (renumbered.size() == shownOrder_.size()) {
        shownOrder_ = std::move(renumbered);
        return;
    }
    // Dropped rows can lie anywhere in the shown order, so a single reset covers them all.
    beginResetModel();
    shownOrder_ = std::move(renumbered);
    endResetModel();
}

// The sort tags outlive the clearing: a column last sorted ascending sorts descending on its next
// click.
void TResultListModel::Empty()
{
    beginResetModel();
    // Clearing alone keeps the vector's capacity; the next call asks for that memory to be given
    // back.
    shownOrder_.clear();
    shownOrder_.shrink_to_fit();
    endResetModel();
}

int TResultListModel::SortTag(int column) const
{
    return column >= 0 && column < columnCount() ? sortTags_[static_cast<size_t>(column)] : 0;
}

void TResultListModel::ColumnClick(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    int &tag = sortTags_[static_cast<size_t>(column)];
    // Tags 0 and 2 lead to ascending and 1 to descending, so repeated clicks on a fresh column
    // store 1, 2, 1 and so on. The tag changes even when the sort finds nothing to move.
    const bool ascending = tag != 1;
    tag = ascending ? 1 : 2;
    SortByColumn(column, ascending);
}

namespace {

// One row in a sort: its key in a form that compares fast, and where it stood.
struct TSortEntry {
    uint64_t key = 0; // a number (biased to sort unsigned) or the first bytes of the text (FoldedPrefix)
    // The row's place in shownOrder_ before the sort, not in the store. It settles ties and later
    // tells which row goes where.
    uint32_t row = 0;
    uint32_t length = 0; // of the text
};

} // namespace

// One pass fills an entry for each row and counts the numbers and dates; the counts then choose
// one of three sorts. shownOrder_ is rebuilt only after that, so the early return for equal rows
// leaves list and views untouched.
void TResultListModel::SortByColumn(int column, bool ascending)
{
    const size_t count = shownOrder_.size();
    // Names sort by the bytes they were asked in, lengths as numbers, the
    // other columns by the texts their cells show.
    const ResultColumn sortedBy = ColumnAt(column);
    const bool byName = sortedBy == ResultColumn::Name;
    const bool byLength = sortedBy == ResultColumn::Length;
    const std::deque<TDecidedName> &stored = store_.Rows();
    // The bytes each row sorts by: its name, or the text its cell shows (made
    // once for a run of equal texts).
    std::vector<std::string> madeTexts(byName || byLength ? 0 : count);
    // Takes a row of the old shown order, so shownOrder_ and madeTexts must not change until the
    // sorts are done. It has nothing to give for the length column, where madeTexts is empty.
    const auto textOf = [&](size_t row) -> std::string_view {
        return byName ? std::string_view(Row(static_cast<int>(row)).domainName) : madeTexts[row];
    };
    std::vector<TSortEntry> entries(count);
    size_t numberCount = 0;
    size_t dateCount = 0;
    bool allEqual = true;
    // Names and lengths are read in the order the rows are stored: after a
    // sort their shown order would jump around the memory. inStoreOrder[i]
    // is the shown row of the list's i-th row in the store.
    std::vector<uint32_t> inStoreOrder;
    if (byName || byLength) {
        constexpr uint32_t kNotHere = UINT32_MAX;
        // With shownOrder_ 7, 2, 5 the slots 2, 5 and 7 receive 1, 2 and 0, and reading them
        // upwards makes inStoreOrder 1, 2, 0. This needs each store position listed once: a
        // duplicate would overwrite a slot and leave inStoreOrder too short.
        std::vector<uint32_t> shownAt(stored.size(), kNotHere);
        for (size_t row = 0; row < count; ++row)
            shownAt[shownOrder_[row]] = static_cast<uint32_t>(row);
        inStoreOrder.reserve(count);
        for (const uint32_t row : shownAt) {
            if (row != kNotHere)
                inStoreOrder.push_back(row);
        }
    }
    const auto storedRow = [&](size_t at) -> const TDecidedName & { return stored[shownOrder_[inStoreOrder[at]]]; };
    QString lastText;
    TListTextKind lastKind;
    for (size_t at = 0; at < count; ++at) {
        TSortEntry &entry = entries[at];
        TListTextKind kind;
        std::string_view text;
        if (byLength) {
            entry.row = inStoreOrder[at];
            kind.isNumber = true;
            kind.number = storedRow(at).labelLength;
            // Row 0 is compared with itself. Comparing neighbours is enough, since one differing
            // pair settles the matter.
            allEqual = allEqual && kind.number == storedRow(at > 0 ? at - 1 : 0).labelLength;
        } else if (byName) {
            entry.row = inStoreOrder[at];
            text = storedRow(at).domainName;
            kind = ReadListText(text);
            allEqual = allEqual && text == storedRow(at > 0 ? at - 1 : 0).domainName;
        } else {
            entry.row = static_cast<uint32_t>(at);
            QString shown = ItemText(static_cast<int>(at), sortedBy);
            // The check for the first row matters: an empty first text would equal the still empty
            // lastText and read madeTexts before its start.
            if (at > 0 && shown == lastText) {
                madeTexts[at] = madeTexts[at - 1];
                kind = lastKind;
            } else {
                madeTexts[at] = QStringToGbk(shown);
                kind = ReadListText(madeTexts[at]);
                // A text unlike the one before it ends the equality, except at row 0, which has
                // none before it.
                allEqual = at == 0;
                lastText = std::move(shown);
                lastKind = kind;
            }
            text = madeTexts[at];
        }
        numberCount += kind.isNumber;
        dateCount += kind.isDate;
        entry.key = byLength ? static_cast<uint64_t>(kind.number) : FoldedPrefix(text);
        entry.length = static_cast<uint32_t>(text.size());
    }
    // Rows that all compare equal keep their order.
    if (allEqual)
        return;

    // Equal rows keep their order: the row number settles every tie, so the
    // order is the one a stable sort by CompareListSortKeys gives.
    const auto inDirection = [ascending](int order) { return ascending ? order < 0 : order > 0; };
    if (numberCount == count) {
        // Every pair compares as numbers.
        for (TSortEntry &entry : entries) {
            // The result is dereferenced unchecked, relying on ReadListText to mark as numbers
            // only texts that ParseDecimalInt accepts.
            const int64_t number = byLength ? static_cast<int64_t>(entry.key) : *ParseDecimalInt(textOf(entry.row));
            // Flipping the top bit makes unsigned order match signed order: -1 becomes
            // 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000, just above it.
            entry.key = static_cast<uint64_t>(number) ^ (uint64_t{1} << 63);
        }
        std::sort(entries.begin(), entries.end(), [&](const TSortEntry &a, const TSortEntry &b) {
            if (a.key != b.key)
                return inDirection(a.key < b.key ? -1 : 1);
            return a.row < b.row;
        });
    } else if (numberCount <= 1 && dateCount <= 1) {
        // No two numbers and no two dates: every pair compares as texts.
        std::sort(entries.begin(), entries.end(), [&](const TSortEntry &a, const TSortEntry &b) {
            // The cheap tests come first, and only texts with equal prefixes and more than 8 bytes
            // in at least one of them are compared in full. An empty text counts as the greatest,
            // so it ends up last when ascending and first when descending.
            int order = 0;
            if ((a.length == 0) != (b.length == 0))
                order = a.length == 0 ? 1 : -1; // the empty text goes last
            else if (a.key != b.key)
                order = a.key < b.key ? -1 : 1;
            else if (a.length <= 8 && b.length <= 8)
                order = (a.length > b.length) - (a.length < b.length); // past the end both are zero bytes
            else
                order = CompareFoldedBytes(textOf(a.row), textOf(b.row));
            // The tie below bypasses inDirection, so equal rows keep their order in a descending
            // sort as well.
            if (order != 0)
                return inDirection(order);
            return a.row < b.row;
        });
    } else {
        // Numbers or dates mixed with texts need not give a strict order;
        // a stable merge sort stays safe there.
        std::vector<TListSortKey> keys(count);
        for (size_t row = 0; row < count; ++row) {
            if (row > 0 && textOf(row) == textOf(row - 1))
                keys[row] = keys[row - 1];
            else
                keys[row] = MakeListSortKey(std::string(textOf(row)));
        }
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return inDirection(CompareListSortKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]));
        });
        // Written back into the entries so that the steps below read the new order from one place,
        // whichever sort ran.
        for (size_t i = 0; i < count; ++i)
            entries[i].row = static_cast<uint32_t>(order[i]);
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the order of the rows changes; the rows stay where they are stored.
    std::vector<uint32_t> sorted(count);
    // entries[i].row is the old row that now belongs at place i.
    for (size_t i = 0; i < count; ++i)
        sorted[i] = shownOrder_[entries[i].row];
    shownOrder_ = std::move(sorted);
    // Read only after the signal above, because views and selection models may take persistent
    // indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    if (!before.isEmpty()) {
        std::vector<int> newRowOf(count);
        // Turns the order round, from old row to new: entries with the rows 2, 0, 1 give newRowOf
        // 1, 2, 0.
        for (size_t i = 0; i < count; ++i)
            newRowOf[entries[i].row] = static_cast<int>(i);
        for (const QModelIndex &index : before)
            after.push_back(this->index(newRowOf[static_cast<size_t>(index.row())], index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Both keys are made afresh from the shown texts on each call. For names that means the display
// form, while SortByColumn compares the stored bytes.
int CompareListItems(const TResultListModel &list, int firstRow, int secondRow, int column)
{
    const ResultColumn compared = list.ColumnAt(column);
    return CompareListSortKeys(
        MakeListSortKey(list.ItemText(firstRow, compared)), MakeListSortKey(list.ItemText(secondRow, compared)));
}

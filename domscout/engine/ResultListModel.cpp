/*
 * Presents typed result rows to Qt views as a flat table whose columns depend on the list's kind.
 * Views ask through data and headerData, and ItemText makes each cell's text on demand. Every
 * change to the rows is wrapped in the matching Qt begin and end calls or layout signals, which
 * views need to stay in step. Sorting reorders the stored rows themselves, and a header click
 * picks the direction from a tag kept for each column.
 */
#include "engine/ResultListModel.h"

#include "checkers/IdnName.h"
#include "checkers/RecordFacts.h"
#include "checkers/TextTools.h"
#include "engine/ListCompare.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// These arrays also set the column counts, since columnCount returns their sizes. A new caption
// thus adds a column, and ItemText needs a case for it unless it is to stay blank.
constexpr std::array<const char *, 5> kFreeCaptions
    = {QT_TRANSLATE_NOOP("ResultListModel", "域名名称"), QT_TRANSLATE_NOOP("ResultListModel", "长度"),
        QT_TRANSLATE_NOOP("ResultListModel", "注册域名向导"), QT_TRANSLATE_NOOP("ResultListModel", "扩展功能"), ""};
constexpr std::array<const char *, 6> kTakenCaptions = {QT_TRANSLATE_NOOP("ResultListModel", "域名名称"),
    QT_TRANSLATE_NOOP("ResultListModel", "长度"), QT_TRANSLATE_NOOP("ResultListModel", "失效日期"),
    QT_TRANSLATE_NOOP("ResultListModel", "打开网站浏览"), QT_TRANSLATE_NOOP("ResultListModel", "扩展功能"), ""};
constexpr std::array<const char *, 5> kUnknownCaptions
    = {QT_TRANSLATE_NOOP("ResultListModel", "域名名称"), QT_TRANSLATE_NOOP("ResultListModel", "长度"),
        QT_TRANSLATE_NOOP("ResultListModel", "原因"), QT_TRANSLATE_NOOP("ResultListModel", "查询次数"), ""};

} // namespace

// kind_ must be declared before sortTags_: members are initialised in declaration order, and
// columnCount reads kind_ to size the tags.
TResultListModel::TResultListModel(Kind kind, QObject *parent)
    : QAbstractTableModel(parent), kind_(kind), sortTags_(static_cast<size_t>(columnCount()), 0)
{
}

int TResultListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a view is asking for children of a cell, and a table has none.
    return parent.isValid() ? 0 : Count();
}

int TResultListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (kind_) {
    case Kind::Free:
        return static_cast<int>(kFreeCaptions.size());
    case Kind::Taken:
        return static_cast<int>(kTakenCaptions.size());
    case Kind::Unknown:
        break;
    }
    return static_cast<int>(kUnknownCaptions.size());
}

QString TResultListModel::ExpiryText(double expiryDate)
{
    // Zero stands for a date that is not known, so it must not reach the date conversion.
    if (expiryDate == 0)
        return QCoreApplication::translate("ResultListModel", "未知");
    const QDate date = ExpiryDateOf(expiryDate);
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString TResultListModel::ItemText(int row, int column) const
{
    const TResultRow &item = Row(row);
    if (column == 0) {
        // Names are asked in ASCII; an IDN is shown in its own script beside that.
        if (IsAscii(item.DomainName))
            return QString::fromStdString(IdnDisplayName(item.DomainName));
        return GbkToQString(item.DomainName);
    }
    if (column == 1)
        return QString::number(item.LabelLength);
    if (kind_ == Kind::Unknown) {
        switch (column) {
        case 2:
            return QString::fromStdString(item.Reason);
        case 3:
            return QString::number(item.Tries);
        default:
            return {};
        }
    }
    if (kind_ == Kind::Free) {
        switch (column) {
        case 2:
            return QCoreApplication::translate("ResultListModel", "双击进行注册");
        case 3:
            return QCoreApplication::translate("ResultListModel", "右键菜单扩展功能");
        default:
            return {};
        }
    }
    // Only Taken rows get this far; the other two kinds have returned above.
    switch (column) {
    case 2:
        // A registration that is ending says so beside its date.
        if (item.Reason.empty())
            return ExpiryText(item.ExpiryDate);
        return ExpiryText(item.ExpiryDate)
            + QCoreApplication::translate("ResultListModel", "（%1）").arg(QString::fromStdString(item.Reason));
    case 3:
        return QCoreApplication::translate("ResultListModel", "双击打开网站");
    case 4:
        return QCoreApplication::translate("ResultListModel", "右键菜单扩展功能");
    default:
        return {};
    }
}

QVariant TResultListModel::data(const QModelIndex &index, int role) const
{
    // An index may outlive the row it pointed to, for instance after a Clear, so the row is
    // checked against the current count.
    if (!index.isValid() || index.row() >= Count())
        return {};
    if (role == Qt::DisplayRole)
        return ItemText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return {};
}

QVariant TResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole) {
        const size_t at = static_cast<size_t>(section);
        const char *caption = kind_ == Kind::Free ? kFreeCaptions[at]
            : kind_ == Kind::Taken                ? kTakenCaptions[at]
                                                  : kUnknownCaptions[at];
        return QCoreApplication::translate("ResultListModel", caption);
    }
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return {};
}

void TResultListModel::Append(TResultRow row)
{
    const int at = Count();
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void TResultListModel::AppendRows(std::vector<TResultRow> rows)
{
    // An empty batch would give Qt a last row before the first, which beginInsertRows does not
    // accept. The last row is inclusive: 3 rows added to 10 are announced as 10 to 12.
    if (rows.empty())
        return;
    const int at = Count();
    beginInsertRows({}, at, at + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

int TResultListModel::RemoveNames(const std::set<std::string> &names)
{
    // One reset covers matches scattered over the list, where separate removals would need a
    // notice for each run of rows. The cost is that views drop their selection and current item.
    beginResetModel();
    const size_t before = rows_.size();
    std::erase_if(rows_, [&names](const TResultRow &row) { return names.count(row.DomainName) > 0; });
    endResetModel();
    return static_cast<int>(before - rows_.size());
}

void TResultListModel::Clear()
{
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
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
    // The tag goes from 0 to 1, then alternates between 2 and 1. Since each column has its own,
    // returning to a column last sorted ascending sorts it descending.
    const bool ascending = tag != 1;
    tag = ascending ? 1 : 2;
    SortByColumn(column, ascending);
}

// Makes one key for each row first, then sorts row numbers by those keys, so no text is built
// again during the comparisons. The rows are moved only once the final order is known. The sort
// tags are left alone; ColumnClick sets them.
void TResultListModel::SortByColumn(int column, bool ascending)
{
    const size_t count = rows_.size();
    std::vector<TListSortKey> keys;
    keys.reserve(count);
    QString lastText;
    for (size_t row = 0; row < count; ++row) {
        // The name and the length are at hand without making their texts.
        if (column == 0) {
            keys.push_back(MakeListSortKey(rows_[row].DomainName));
            continue;
        }
        if (column == 1) {
            TListSortKey key;
            key.isNumber = true;
            key.number = rows_[row].LabelLength;
            key.folded = std::to_string(rows_[row].LabelLength);
            keys.push_back(std::move(key));
            continue;
        }
        QString text = ItemText(static_cast<int>(row), column);
        // The row test matters when the first text is empty: it would equal the initial lastText
        // while keys has no last element to copy.
        if (row > 0 && text == lastText) {
            keys.push_back(keys.back()); // constant columns: one key made once
            continue;
        }
        keys.push_back(MakeListSortKey(text));
        lastText = std::move(text);
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // A stable merge sort stays safe even where mixed kinds of texts do not
    // give a strict order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Descending flips the test instead of reversing the result, so equal rows compare false
        // both ways and keep their order.
        const int result = CompareListSortKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        return ascending ? result < 0 : result > 0;
    });

    // Has to be sent before any row moves, so that views can save their state as persistent
    // indexes, which are remapped below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<TResultRow> sorted;
    sorted.reserve(count);
    // The inverse of order: with order {2, 0, 1} it becomes {1, 2, 0}, so the row that was at 0 is
    // found at 1. Persistent indexes need this direction, from old row to new.
    std::vector<int> newRowOf(count);
    for (size_t i = 0; i < count; ++i) {
        sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
        newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
    }
    rows_ = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.push_back(this->index(newRowOf[static_cast<size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Builds both keys anew on each call, which suits single comparisons; SortByColumn makes its keys
// once for a whole sort.
int CompareListItems(const TResultListModel &list, int firstRow, int secondRow, int column)
{
    return CompareListSortKeys(
        MakeListSortKey(list.ItemText(firstRow, column)), MakeListSortKey(list.ItemText(secondRow, column)));
}

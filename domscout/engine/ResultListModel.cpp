#include "engine/ResultListModel.h"

#include "checkers/TextTools.h"

#include <QDate>
#include <QLocale>

#include <array>

namespace {

constexpr std::array<const char16_t *, 5> kFreeCaptions = {u"域名名称", u"长度", u"注册域名向导", u"扩展功能", u""};
constexpr std::array<const char16_t *, 6> kTakenCaptions = {u"域名名称", u"长度", u"失效日期",
                                                            u"打开网站浏览", u"扩展功能", u""};

} // namespace

TResultListModel::TResultListModel(Kind kind, QObject *parent) : QAbstractTableModel(parent), kind_(kind)
{
}

int TResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TResultListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return kind_ == Kind::Free ? static_cast<int>(kFreeCaptions.size()) : static_cast<int>(kTakenCaptions.size());
}

QString TResultListModel::ExpiryText(double expiryDate)
{
    if (expiryDate == 0)
        return QStringLiteral("未知");
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(expiryDate));
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString TResultListModel::ItemText(int row, int column) const
{
    const TResultRow &item = Row(row);
    if (column == 0)
        return GbkToQString(item.DomainName);
    if (column == 1)
        return QString::number(item.LabelLength);
    if (kind_ == Kind::Free) {
        switch (column) {
        case 2:
            return QStringLiteral("双击进行注册");
        case 3:
            return QStringLiteral("右键菜单扩展功能");
        default:
            return {};
        }
    }
    switch (column) {
    case 2:
        return ExpiryText(item.ExpiryDate);
    case 3:
        return QStringLiteral("双击打开网站");
    case 4:
        return QStringLiteral("右键菜单扩展功能");
    default:
        return {};
    }
}

QVariant TResultListModel::data(const QModelIndex &index, int role) const
{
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
        const char16_t *caption = kind_ == Kind::Free ? kFreeCaptions[static_cast<size_t>(section)]
                                                      : kTakenCaptions[static_cast<size_t>(section)];
        return QString::fromUtf16(caption);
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

void TResultListModel::Clear()
{
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

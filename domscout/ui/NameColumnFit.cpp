#include "ui/NameColumnFit.h"

#include "ui/ResultListModel.h"
#include "util/TextTools.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {

// Room beside the text for the cell's margins and grid line, and for the
// kerning that adding up single letters leaves out.
constexpr int kTextPadding = 24;

} // namespace

TNameColumnFit::TNameColumnFit(QTreeView &view, TResultListModel &model, int section, int leastWidth)
    : QObject(&view), view_(view), model_(model), section_(section), leastWidth_(leastWidth)
{
    connect(&model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &, int first, int last) { Measure(first, last); });
    connect(&model, &QAbstractItemModel::modelReset, this, &TNameColumnFit::StartOver);
    StartOver();
}

void TNameColumnFit::StartOver()
{
    const QFontMetrics metrics(view_.font());
    for (size_t c = 0; c < asciiAdvance_.size(); ++c)
        asciiAdvance_[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    widest_ = std::max(
        leastWidth_, metrics.horizontalAdvance(TResultListModel::Caption(ResultColumn::Name)) + kTextPadding);
    view_.header()->resizeSection(section_, widest_);
    Measure(0, model_.rowCount() - 1);
}

int TNameColumnFit::NameWidth(int row) const
{
    const std::string &name = model_.Row(row).domainName;
    // An IDN is shown in its own script beside its ASCII form, a name asked
    // in another script as that script: those are laid out in full.
    if (!IsAscii(name) || name.find("xn--") != std::string::npos)
        return QFontMetrics(view_.font()).horizontalAdvance(model_.ItemText(row, ResultColumn::Name));
    int width = 0;
    for (const char c : name)
        width += asciiAdvance_[static_cast<unsigned char>(c)];
    return width;
}

void TNameColumnFit::Measure(int first, int last)
{
    int width = widest_;
    for (int row = first; row <= last; ++row)
        width = std::max(width, NameWidth(row) + kTextPadding);
    if (width > widest_) {
        widest_ = width;
        view_.header()->resizeSection(section_, width);
    }
}

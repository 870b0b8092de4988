#include "ui/ResultListView.h"

#include "ui/NameColumnFit.h"
#include "ui/ResultListModel.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {

// Room beside a column's text for the cell's margins and grid line.
constexpr int kTextPadding = 24;

int LeastWidth(ResultColumn column)
{
    switch (column) {
    case ResultColumn::Name:
        return 200;
    case ResultColumn::Length:
    case ResultColumn::Tries:
        return 70;
    case ResultColumn::Expiry:
    case ResultColumn::RegisterHint:
    case ResultColumn::OpenSiteHint:
    case ResultColumn::Filler:
        return 100;
    case ResultColumn::Reason:
    case ResultColumn::ExtrasHint:
        return 150;
    }
    return 100;
}

// The column that takes the room the others leave: the reason where the
// list has one, the caption-less last column elsewhere.
int StretchedSection(const TResultListModel &model)
{
    for (int section = 0; section < model.columnCount(); ++section) {
        if (model.ColumnAt(section) == ResultColumn::Reason)
            return section;
    }
    return model.columnCount() - 1;
}

} // namespace

QTreeView *MakeResultListView(TResultListModel &model, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setModel(&model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFrameShape(QFrame::NoFrame);
    view->setSortingEnabled(false);
    // An item style sheet takes the painting of items over from the style,
    // so the selected row must be given its colours here too.
    view->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8;"
                                       " border-bottom: 1px solid #d8d8d8; }"
                                       "QTreeView::item:selected { background: palette(highlight);"
                                       " color: palette(highlighted-text); }"));
    QPalette keepSelection = view->palette();
    keepSelection.setColor(
        QPalette::Inactive, QPalette::Highlight, keepSelection.color(QPalette::Active, QPalette::Highlight));
    keepSelection.setColor(QPalette::Inactive, QPalette::HighlightedText,
        keepSelection.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(keepSelection);

    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(20);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder); // nothing sorted yet
    const QFontMetrics metrics(view->font());
    const int stretched = StretchedSection(model);
    for (int section = 0; section < model.columnCount(); ++section) {
        const ResultColumn column = model.ColumnAt(section);
        if (column == ResultColumn::Name) {
            header->setSectionResizeMode(section, QHeaderView::Interactive);
            new TNameColumnFit(*view, model, section, LeastWidth(column));
            continue;
        }
        // Wide enough for its heading and its hint in the language shown.
        const int textWidth = std::max(metrics.horizontalAdvance(TResultListModel::Caption(column)),
            metrics.horizontalAdvance(TResultListModel::HintText(column)));
        header->resizeSection(section, std::max(LeastWidth(column), textWidth + kTextPadding));
        header->setSectionResizeMode(section, section == stretched ? QHeaderView::Stretch : QHeaderView::Fixed);
    }
    QObject::connect(header, &QHeaderView::sectionClicked, &model, [header, &model](int section) {
        model.ColumnClick(section);
        header->setSortIndicator(section, model.SortTag(section) == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    return view;
}

#include "ui/ResultListView.h"

#include "ui/ResultListModel.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

QTreeView *MakeResultListView(TResultListModel &model, const std::vector<int> &widths, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setModel(&model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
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
    const QFontMetrics metrics(view->font());
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        // Wide enough for its heading and its hint in the language shown.
        const int textWidth = std::max(
            metrics.horizontalAdvance(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
            metrics.horizontalAdvance(model.HintText(column)));
        header->resizeSection(column, std::max(widths[static_cast<size_t>(column)], textWidth + 24));
        // The name column takes the room the others leave: a wide window
        // shows long names whole instead of an empty band on the right.
        header->setSectionResizeMode(column, column == 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
    }
    QObject::connect(header, &QHeaderView::sectionClicked, &model, &TResultListModel::ColumnClick);
    return view;
}

#pragma once

#include <vector>

class QTreeView;
class QWidget;
class TResultListModel;

// A view of a result list as the result tabs show it: whole rows selected,
// the selection readable whether the view has the focus or not, each column
// at least `widths` wide and wide enough for its heading and hint, the name
// column taking the room left, and a click on a heading sorting by it.
QTreeView *MakeResultListView(TResultListModel &model, const std::vector<int> &widths, QWidget *parent);

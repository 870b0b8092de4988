#pragma once

class QTreeView;
class QWidget;
class TResultListModel;

// A view of a result list as the result tabs show it: whole rows selected,
// as many as the user picks (Shift, Ctrl, Ctrl+A), and readable whether the
// view has the focus or not. The name column is as wide as the widest name
// listed, the reason (or, in a list without one, the last column) takes the
// room left, the others are as wide as their heading and hint. A click on a
// heading sorts by it, and the heading shows the direction.
QTreeView *MakeResultListView(TResultListModel &model, QWidget *parent);

#pragma once

#include <QObject>

#include <array>

class QTreeView;
class TResultListModel;

// Keeps the name column of a result view as wide as the widest name listed
// (never narrower than `leastWidth`): names are measured as they arrive,
// every one again when the list starts over. A plain ASCII name, nearly
// every name, is measured from its letters' advances, so that a million
// names take milliseconds rather than seconds.
class TNameColumnFit : public QObject {
public:
    TNameColumnFit(QTreeView &view, TResultListModel &model, int section, int leastWidth);

private:
    void StartOver();
    void Measure(int first, int last);
    int NameWidth(int row) const;

    QTreeView &view_;
    TResultListModel &model_;
    int section_;
    int leastWidth_;
    int widest_ = 0;
    std::array<int, 128> asciiAdvance_{};
};

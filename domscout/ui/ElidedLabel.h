#pragma once

#include <QLabel>

// A one-line label that cuts a text too long for its width with "…" instead
// of asking for more room: a long status text never widens its window.
class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <QColor>
#include <QStyle>
#include <QWidget>

class QHBoxLayout;

// A band painted with a linear colour gradient, top to bottom or left to
// right, smooth or in a given number of flat steps.
class TGradientBand : public QWidget {
    Q_OBJECT

public:
    TGradientBand(QColor from, QColor to, Qt::Orientation direction, int steps = 0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor from_;
    QColor to_;
    Qt::Orientation direction_;
    int steps_;
};

// A header strip of the main window: sky blue to white, a small picture and
// a bold caption. With `layoutOut`, the caller adds to the strip's row.
TGradientBand *HeaderStrip(const QString &caption, int height, QStyle::StandardPixmap picture, QWidget *parent,
    QHBoxLayout **layoutOut = nullptr);

/*
 * Paints a two-colour band either as one smooth gradient or as flat stripes, and builds the header
 * strip on the smooth kind. The constructor only stores the settings; the painting works from the
 * current width and height, so a resized band is computed anew.
 */
#include "ui/GradientBand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

TGradientBand::TGradientBand(QColor from, QColor to, Qt::Orientation direction, int steps, QWidget *parent)
    : QWidget(parent), from_(from), to_(to), direction_(direction), steps_(steps)
{
    // Both ways of painting cover the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGradientBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool vertical = direction_ == Qt::Vertical;
    if (steps_ <= 1) {
        QLinearGradient gradient(0, 0, vertical ? 0 : width(), vertical ? height() : 0);
        gradient.setColorAt(0, from_);
        gradient.setColorAt(1, to_);
        painter.fillRect(rect(), gradient);
        return;
    }
    const int length = vertical ? height() : width();
    for (int step = 0; step < steps_; ++step) {
        // Dividing by steps_ - 1 gives the first stripe exactly from_ and the last exactly to_:
        // with 5 steps, t is 0, 0.25, 0.5, 0.75 and 1.
        const double t = steps_ == 1 ? 0 : static_cast<double>(step) / (steps_ - 1);
        const QColor colour(from_.red() + static_cast<int>((to_.red() - from_.red()) * t),
            from_.green() + static_cast<int>((to_.green() - from_.green()) * t),
            from_.blue() + static_cast<int>((to_.blue() - from_.blue()) * t));
        // Each stripe begins where the one before it ended, so rounding leaves no gap: a length of
        // 10 in 3 steps gives 0 to 3, 3 to 6 and 6 to 10.
        const int begin = length * step / steps_;
        const int end = length * (step + 1) / steps_;
        painter.fillRect(
            vertical ? QRect(0, begin, width(), end - begin) : QRect(begin, 0, end - begin, height()), colour);
    }
}

TGradientBand *HeaderStrip(
    const QString &caption, int height, QStyle::StandardPixmap picture, QWidget *parent, QHBoxLayout **layoutOut)
{
    auto *strip = new TGradientBand(QColor(166, 202, 240), Qt::white, Qt::Horizontal, 0, parent);
    strip->setFixedHeight(height);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *icon = new QLabel(strip);
    icon->setPixmap(strip->style()->standardIcon(picture).pixmap(16, 16));
    // Transparent here and on the caption, so that the gradient shows behind both.
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(icon);
    auto *label = new QLabel(caption, strip);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(label);
    // A caller that takes the row decides what follows the caption; otherwise the stretch keeps
    // picture and caption at the left.
    if (layoutOut)
        *layoutOut = layout;
    else
        layout->addStretch();
    return strip;
}

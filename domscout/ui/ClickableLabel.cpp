/*
 * Turns the release of the left mouse button into the Clicked signal, and builds labels on top of
 * that which look like links.
 */
#include "ui/ClickableLabel.h"

#include "ui/WidgetNames.h"

#include <QMouseEvent>

void TClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // QLabel handles the release first, whichever button it was.
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Clicked();
}

TClickableLabel *LinkLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = Named(new TClickableLabel(text, parent), name);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; background: transparent;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

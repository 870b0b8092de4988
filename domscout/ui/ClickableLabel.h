#pragma once

#include <QLabel>

// A label that acts on a left click, as the links of the main window do.
class TClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A blue underlined link with a pointing hand, named `name`.
TClickableLabel *LinkLabel(const QString &text, const char *name, QWidget *parent);

#pragma once

#include <QObject>
#include <QString>

// Gives a control the name by which the program and the tests know it.
template <typename Widget> Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

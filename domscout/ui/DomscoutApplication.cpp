/*
 * Wraps Qt's event delivery so that an exception thrown by a handler ends in an error box, and
 * sets the desktop identity and the window icon when the application object is built.
 */
#include "ui/DomscoutApplication.h"

#include "Version.h"

#include "ui/MessageBox.h"

#include <QIcon>

TDomscoutApplication::TDomscoutApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The shell matches windows to the menu entry by this name.
    setDesktopFileName(QStringLiteral("org.domscout.domscout"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/domscout-256.png")));
}

bool TDomscoutApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        MessageBox::Error(activeWindow(), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        MessageBox::Error(activeWindow(), tr("发生了未知错误。"));
    }
    // After an exception the event is reported to Qt as not handled.
    return false;
}

QString ApplicationTitle()
{
    return QStringLiteral("Namorra " DOMSCOUT_VERSION_TEXT);
}

/*
 * Passes an address to the desktop and reports a failure in an error box.
 */
#include "ui/OpenAddress.h"

#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

bool OpenAddress(QWidget *parent, const QUrl &address)
{
    if (address.isValid() && QDesktopServices::openUrl(address))
        return true;
    // An address that is not valid was never handed over; the message then shows a fixed text in
    // its place.
    MessageBox::Error(parent,
        QCoreApplication::translate("OpenAddress", "      无法启动浏览器打开：%1      ")
            .arg(
                address.isValid() ? address.toString() : QCoreApplication::translate("OpenAddress", "（无效的地址）")));
    return false;
}

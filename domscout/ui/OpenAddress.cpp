#include "ui/OpenAddress.h"

#include "ui/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenAddress(QWidget *parent, const QUrl &address)
{
    if (address.isValid() && QDesktopServices::openUrl(address))
        return true;
    MessageBox::Error(parent,
        QStringLiteral("      无法启动浏览器打开：%1      ")
            .arg(address.isValid() ? address.toString() : QStringLiteral("（无效的地址）")));
    return false;
}

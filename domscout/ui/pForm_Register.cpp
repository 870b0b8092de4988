/*
 * Lets the user pick one of two registrars for a domain name and opens that registrar's page in
 * the browser. The caller sets TargetDomain, FormActivate copies it into the label, and a button
 * click leads to OpenRegistrar. Each registrar button carries its own data: the caption is the
 * name shown in the question, and the tooltip is the site from which the address is built.
 */
#include "ui/pForm_Register.h"

#include "engine/WebLinks.h"
#include "resources/WebServices.h"
#include "ui/MessageBox.h"
#include "ui/OpenAddress.h"
#include "ui/WidgetNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_Register::TForm_Register(QWidget *parent) : TSecondaryWindow(tr("域名注册向导"), parent)
{
    setObjectName(QStringLiteral("Form_Register"));
    NameBox = Named(new QLabel(this), "NameBox");
    NameBox->setStyleSheet(QStringLiteral("background: rgb(255, 251, 240); color: maroon; font-size: 14px;"
                                          " border: 1px solid #c0c0c0; padding: 6px;"));
    BodyLayout()->addWidget(NameBox);
    BodyLayout()->addWidget(new QLabel(tr("ICANN认证的中国顶级域名注册商"), this));
    const auto registrarButton = [this](const TRegistrar &registrar, const char *name) {
        auto *button = Named(new QPushButton(QString::fromUtf16(registrar.caption), this), name);
        // More than a hint: OpenRegistrar reads the site back from this tooltip, so changing its
        // text changes the address that is opened.
        button->setToolTip(QString::fromLatin1(registrar.site));
        // Keeps Enter from pressing a registrar button by way of the dialog's auto-default
        // handling.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, button] { OpenRegistrar(button); });
        BodyLayout()->addWidget(button);
        return button;
    };
    BitBtn1 = registrarButton(kRegistrars[0], "BitBtn1");
    BitBtn8 = registrarButton(kRegistrars[1], "BitBtn8");
    BodyLayout()->addWidget(new QLabel(tr("请谨慎选择合适的注册商，以避免损失。"), this));
    BodyLayout()->addStretch();
    BitBtn15 = Named(new QPushButton(tr("取消"), this), "BitBtn15");
    BitBtn15->setAutoDefault(false);
    ButtonLayout()->addWidget(BitBtn15);
    connect(BitBtn15, &QPushButton::clicked, this, &TForm_Register::reject);
    setFixedSize(431, 402);
}

// Reads TargetDomain afresh, so it has to be set before the window is activated for the label to
// match.
void TForm_Register::FormActivate()
{
    NameBox->setText(tr("   注册域名：") + TargetDomain);
}

void TForm_Register::OpenRegistrar(QPushButton *sender)
{
    if (!MessageBox::Question(this, tr("      要到 ") + sender->text() + tr(" 域名注册商注册您所选择的域名吗？      ")))
        return;
    // Copied before the browser is tried, so the name is on the clipboard even if opening fails;
    // the confirmation appears on success alone.
    QGuiApplication::clipboard()->setText(TargetDomain);
    if (OpenAddress(this, WebLinks::Registrar(sender->toolTip(), TargetDomain)))
        MessageBox::Confirmation(this, tr("      网站已经在浏览器中打开，并且域名被复制到剪贴板。      "));
}

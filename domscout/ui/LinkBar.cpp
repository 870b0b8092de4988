/*
 * Lays out a thin red line above a row of white clickable labels and wires each label to its
 * action. The contact and site labels open an address directly, while the update label only raises
 * UpdateCheckAsked and leaves the check to whoever is connected. OpenMakerSite is public, so other
 * code can open the same address as the site label.
 */
#include "ui/LinkBar.h"

#include "resources/MakerInfo.h"
#include "ui/ClickableLabel.h"
#include "ui/OpenAddress.h"
#include "ui/WidgetNames.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

TLinkBar::TLinkBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel19"));
    setFixedHeight(27);
    // Without this the widget would not fill itself with the grey that is put into its palette
    // below.
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(147, 147, 147));
    setPalette(grey);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *redLine = Named(new QWidget(this), "Panel20");
    redLine->setFixedHeight(2);
    redLine->setStyleSheet(QStringLiteral("background: rgb(220, 0, 0);"));
    outer->addWidget(redLine);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    // Each call appends its label to the row, so the order of the calls is the order on screen
    // from left to right. Capturing by reference is enough because the lambda is used only inside
    // this constructor.
    const auto whiteLabel = [&](const QString &text, const char *name) {
        auto *label = Named(new TClickableLabel(text, this), name);
        label->setStyleSheet(QStringLiteral("color: white;"));
        row->addWidget(label);
        return label;
    };
    TClickableLabel *contact = whiteLabel(tr("联系我们 |"), "Label4");
    contact->setToolTip(tr("发邮件告诉我们"));
    contact->setCursor(Qt::PointingHandCursor);
    TClickableLabel *update = whiteLabel(tr("检查新版本"), "Label27");
    update->setToolTip(tr("立即检查程序的最新版本"));
    TClickableLabel *site = whiteLabel(
        tr("- 欢迎浏览我们的网站，网址是 ") + QString::fromLatin1(kMakerSite) + QLatin1Char(' '), "Label10");
    site->setToolTip(tr("到我们的网站上去看看吧。"));
    site->setCursor(Qt::PointingHandCursor);
    // Takes up the spare width, so the labels stay together at the left.
    row->addStretch();
    outer->addLayout(row, 1);

    connect(contact, &TClickableLabel::Clicked, this,
        [this] { OpenAddress(this, QUrl(QString::fromLatin1(kMakerContact))); });
    connect(update, &TClickableLabel::Clicked, this, &TLinkBar::UpdateCheckAsked);
    connect(site, &TClickableLabel::Clicked, this, &TLinkBar::OpenMakerSite);
}

void TLinkBar::OpenMakerSite()
{
    OpenAddress(this, QUrl(QString::fromLatin1(kMakerSite)));
}

/*
 * Shows one check row for each known extension and stores the checked ones in the data module at
 * every change. Hiding the popup ends it: hideEvent leads to FormDeactivate, which calls
 * acListRefresh and closes, and closing deletes the object. It must therefore be created with new,
 * and acListRefresh set before it hides; an empty callback is skipped.
 */
#include "ui/editors/pForm_ExtList.h"

#include "engine/DataModule.h"
#include "engine/Extensions.h"
#include "ui/WidgetNames.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

TForm_ExtList::TForm_ExtList(TDM_Common &dm, QWidget *parent) : QFrame(parent, Qt::Popup), dm_(dm)
{
    setObjectName(QStringLiteral("Form_ExtList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cbDomain = Named(new QListWidget(this), "cbDomain");
    cbDomain->setFrameShape(QFrame::NoFrame);
    cbDomain->setUniformItemSizes(true);
    layout->addWidget(cbDomain);
    FormCreate();
    connect(cbDomain, &QListWidget::itemChanged, this, &TForm_ExtList::cbDomainClickCheck);
}

TForm_ExtList::~TForm_ExtList() = default;

int TForm_ExtList::FittingHeight() const
{
    // With a frame 2 pixels wide this is 8 * 18 + 2 * 2 = 148.
    return VisibleRows * RowHeight + 2 * frameWidth();
}

void TForm_ExtList::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Opened from the keyboard as well: the list takes the keys at once
    // (arrows move, Space checks, Enter or Escape closes).
    cbDomain->setFocus();
}

void TForm_ExtList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Hiding takes the same way out as a click elsewhere, through hideEvent.
        hide();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void TForm_ExtList::FormCreate()
{
    // Without the blocker, a refill after the connection is made would store a half-filled list at
    // each check set here.
    const QSignalBlocker quiet(cbDomain);
    cbDomain->clear();
    for (int value = 0; value < DomainNameExtCount; ++value) {
        auto *item
            = new QListWidgetItem(QString::fromStdString(ExtToText(static_cast<TDomainNameExt>(value))), cbDomain);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, RowHeight));
    }
    for (const std::string &ext : dm_.Extensions()) {
        const QList<QListWidgetItem *> rows
            = cbDomain->findItems(QString::fromStdString(ext), Qt::MatchFixedString); // case not regarded
        // A stored extension without a row is passed over, and the next click stores a list
        // without it.
        if (!rows.isEmpty())
            rows.first()->setCheckState(Qt::Checked);
    }
    cbDomain->setCurrentRow(0);
}

void TForm_ExtList::cbDomainClickCheck(QListWidgetItem *)
{
    std::vector<std::string> chosen;
    // The list is rebuilt from all rows, so it follows row order, not the order of clicks.
    for (int row = 0; row < cbDomain->count(); ++row) {
        if (cbDomain->item(row)->checkState() == Qt::Checked)
            chosen.push_back(cbDomain->item(row)->text().toStdString());
    }
    dm_.SetExtensions(std::move(chosen));
}

void TForm_ExtList::FormDeactivate()
{
    if (deactivated_)
        return;
    // Set before the callback and close, since close can hide the window and come back here
    // through hideEvent.
    deactivated_ = true;
    if (acListRefresh)
        acListRefresh();
    close();
}

void TForm_ExtList::hideEvent(QHideEvent *event)
{
    // A popup hides when the user clicks anywhere else.
    QFrame::hideEvent(event);
    FormDeactivate();
}

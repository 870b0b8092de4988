/*
 * Builds the frameless dialog that the editor windows derive from and keeps it filled and centred.
 * The constructor puts a header band, an empty body and a button row into one panel; derived
 * constructors then add their controls through BodyLayout and ButtonLayout. FormActivate is
 * reached from showEvent at every showing and from changeEvent on activation, so an override may
 * run many times on one object.
 */
#include "ui/SecondaryWindow.h"

#include "ui/FormActivation.h"
#include "ui/GradientBand.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TSecondaryWindow::TSecondaryWindow(const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(title);
    setAutoFillBackground(true);
    // Only the Window role turns white, so input fields keep the base colour of the style.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->addWidget(panel);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);

    auto *header = new TGradientBand(QColor(4, 44, 202), QColor(196, 219, 253), Qt::Vertical, 20, panel);
    header->setObjectName(QStringLiteral("HeaderBand"));
    header->setFixedHeight(39);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 0, 12, 0);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    headerLayout->addStretch();
    headerLayout->addWidget(titleLabel);
    panelLayout->addWidget(header);

    auto *bodyHolder = new QWidget(panel);
    body_ = new QVBoxLayout(bodyHolder);
    body_->setContentsMargins(12, 10, 12, 6);
    panelLayout->addWidget(bodyHolder, 1);

    // The line and the buttons share one holder widget, so HideButtonRow removes both with a
    // single call.
    buttonRow_ = new QWidget(panel);
    auto *rowLayout = new QVBoxLayout(buttonRow_);
    rowLayout->setContentsMargins(12, 0, 12, 10);
    auto *line = new QFrame(buttonRow_);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    rowLayout->addWidget(line);
    buttons_ = new QHBoxLayout;
    // The leading stretch takes the spare width, which pushes buttons added later to the right.
    buttons_->addStretch();
    rowLayout->addLayout(buttons_);
    panelLayout->addWidget(buttonRow_);
}

void TSecondaryWindow::HideButtonRow()
{
    buttonRow_->hide();
}

void TSecondaryWindow::changeEvent(QEvent *event)
{
    // The && order matters: NoteFormActivated is asked only when this window has just become
    // active, not when it loses the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && NoteFormActivated(this))
        FormActivate();
    QDialog::changeEvent(event);
}

void TSecondaryWindow::showEvent(QShowEvent *event)
{
    FormActivate();
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // On an available area of 1920 by 1040 at the origin, a 460 by 420 window lands at 730,
        // 310.
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

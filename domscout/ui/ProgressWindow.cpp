/*
 * Drives a QProgressDialog with a fixed range of 0 to 1000 through a callback that takes the done
 * and total counts of the work.
 */
#include "ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QProgressDialog>

TProgressWindow::TProgressWindow(QWidget *parent, const QString &label)
    : dialog_(new QProgressDialog(label, QCoreApplication::translate("ProgressWindow", "取消"), 0, 1000, parent))
{
    dialog_->setObjectName(QStringLiteral("WorkProgress"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(ShowAfterMs);
    // Without these two calls, reaching 1000 would reset and hide the dialog by itself.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
}

TProgressWindow::~TProgressWindow()
{
    delete dialog_;
}

TWorkProgress TProgressWindow::Callback()
{
    // The callback holds a pointer to this window, so it must not be called after the window is
    // destroyed.
    return [this](int64_t done, int64_t total) {
        // Scaled to thousandths: 250 of 2000 sets the bar to 125. A total of zero shows 0 instead
        // of dividing by it.
        dialog_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    };
}

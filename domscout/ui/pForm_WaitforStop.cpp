/*
 * Keeps the user informed while workers wind down, polling a caller's counter once a second. The
 * bar shows activity and not a share of work done; the window accepts itself when the counter
 * reaches zero, unless the caller closes it sooner.
 */
#include "ui/pForm_WaitforStop.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TForm_WaitforStop::TForm_WaitforStop(std::function<int()> runningThreads, QWidget *parent)
    : TSecondaryWindow(tr("正在停止搜索进程"), parent), runningThreads_(std::move(runningThreads))
{
    setObjectName(QStringLiteral("Form_WaitforStop"));
    setWindowTitle(tr("等待搜索线程结束"));
    HideButtonRow();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    BodyLayout()->addWidget(ProgressBar1);
    setFixedSize(327, 97);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm_WaitforStop::Timer1Timer);
    Timer1->start();
}

void TForm_WaitforStop::Timer1Timer()
{
    if (runningThreads_() != 0) {
        constexpr int kStep = 2;
        // Goes 2, 4 and so on to 100; the next step would be 102, so the bar starts over at 2, a
        // sweep of 50 ticks.
        const int next = ProgressBar1->value() + kStep;
        ProgressBar1->setValue(next > ProgressBar1->maximum() ? kStep : next);
        return;
    }
    Timer1->stop();
    ProgressBar1->setValue(ProgressBar1->maximum());
    accept();
}

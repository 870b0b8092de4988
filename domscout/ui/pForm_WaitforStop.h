#pragma once

#include "ui/SecondaryWindow.h"

#include <functional>

class QProgressBar;
class QTimer;

// Shown while a stop waits for the workers: the bar steps every second and
// the window closes once no worker is running.
class TForm_WaitforStop : public TSecondaryWindow {
    Q_OBJECT

public:
    // `runningThreads` tells how many workers have not ended yet.
    explicit TForm_WaitforStop(std::function<int()> runningThreads, QWidget *parent = nullptr);

    void Timer1Timer();

private:
    std::function<int()> runningThreads_;
    QProgressBar *ProgressBar1;
    QTimer *Timer1;
};

#pragma once

#include "util/WorkProgress.h"

#include <QString>

class QProgressDialog;
class QWidget;

// A progress window with a Cancel button for long work done on the main
// thread: the work calls Callback() now and then, which moves the bar, keeps
// the window answering and tells the work to stop when the user cancelled.
// The window appears only when the work lasts longer than ShowAfterMs.
class TProgressWindow {
public:
    static inline int ShowAfterMs = 400;

    TProgressWindow(QWidget *parent, const QString &label);
    ~TProgressWindow();
    TProgressWindow(const TProgressWindow &) = delete;
    TProgressWindow &operator=(const TProgressWindow &) = delete;

    TWorkProgress Callback();

private:
    QProgressDialog *dialog_;
};

#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Every message and question of the program passes through here, so tests
// can answer them instead of a person.
namespace MessageBox {

// The caption of plain notices (the application title). The platform's own
// application display name is left alone: on X11 Qt would append it to every
// window title.
void SetApplicationTitle(const QString &title);

// "信息" notices with an OK button.
void Information(QWidget *parent, const QString &text);
// Plain notices whose caption is the application title.
void Plain(QWidget *parent, const QString &text);
// Errors (a file that cannot be written, an unexpected failure).
void Error(QWidget *parent, const QString &text);
// "确认" confirmations after an action, with an OK button.
void Confirmation(QWidget *parent, const QString &text);
// "确认" questions with Yes and No; true for Yes.
bool Question(QWidget *parent, const QString &text);

struct Shown {
    QString caption;
    QString text;
    bool question = false;
};

// Test hook: while set, no box is shown; every message is recorded and each
// question gets the answer the function gives.
void SetAutoAnswer(std::function<bool(const Shown &)> answer);
void ClearAutoAnswer();
std::vector<Shown> &Recorded();

} // namespace MessageBox

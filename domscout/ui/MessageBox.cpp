/*
 * Funnels the five message functions into Show, which either runs a modal box or, while an answer
 * function is set, records the message and returns that function's answer. The five differ only in
 * icon, caption and buttons.
 */
#include "ui/MessageBox.h"

#include <QApplication>

namespace MessageBox {
namespace {

std::function<bool(const Shown &)> gAutoAnswer;

std::vector<Shown> gRecorded;

QString gApplicationTitle;

// Falls back to Qt's application name as long as no title has been set.
QString ApplicationTitle()
{
    return gApplicationTitle.isEmpty() ? QApplication::applicationName() : gApplicationTitle;
}

bool Show(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text, bool question)
{
    if (gAutoAnswer) {
        Shown shown{caption, text, question};
        // Recorded before the answer function runs, so that function already finds the message in
        // Recorded(). The text is kept as passed, with its CRs.
        gRecorded.push_back(shown);
        return gAutoAnswer(shown);
    }
    // A lone CR breaks a line in these texts.
    QString shown = text;
    // CRLF must be replaced first: the other order would turn each CRLF into two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, caption, shown, question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
    // Only Yes gives true; a box with just an OK button returns false, which the notice functions
    // ignore.
    return box.exec() == QMessageBox::Yes;
}

} // namespace

void SetApplicationTitle(const QString &title)
{
    gApplicationTitle = title;
}

void Information(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Information, QCoreApplication::translate("MessageBox", "信息"), text, false);
}

void Plain(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::NoIcon, ApplicationTitle(), text, false);
}

void Error(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Critical, ApplicationTitle(), text, false);
}

void Confirmation(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Information, QCoreApplication::translate("MessageBox", "确认"), text, false);
}

bool Question(QWidget *parent, const QString &text)
{
    return Show(parent, QMessageBox::Question, QCoreApplication::translate("MessageBox", "确认"), text, true);
}

void SetAutoAnswer(std::function<bool(const Shown &)> answer)
{
    // Each answer function starts with an empty record, so messages from an earlier one do not
    // carry over.
    gAutoAnswer = std::move(answer);
    gRecorded.clear();
}

void ClearAutoAnswer()
{
    gAutoAnswer = nullptr;
    gRecorded.clear();
}

std::vector<Shown> &Recorded()
{
    return gRecorded;
}

} // namespace MessageBox

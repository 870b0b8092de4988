/*
 * Compares each activated form with the last one noted.
 */
#include "ui/FormActivation.h"

#include <QPointer>
#include <QWidget>

bool NoteFormActivated(const QWidget *form)
{
    // Becomes null when the form is destroyed, so a later form at the same address still counts as
    // another. It also starts null, so the first form noted gives true.
    static QPointer<const QWidget> lastForm;
    const bool fromAnotherForm = lastForm != form;
    lastForm = form;
    return fromAnotherForm;
}

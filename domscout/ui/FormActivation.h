#pragma once

class QWidget;

// A form refills its controls when it becomes active after another form of
// this program was, not when the user comes back from another application
// (that would throw away what was typed). Message boxes and file dialogs do
// not count as forms.
//
// Notes that `form` is now the active form; true when the form active
// before it was another form of this program.
bool NoteFormActivated(const QWidget *form);

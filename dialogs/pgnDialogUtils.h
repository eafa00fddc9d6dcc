#pragma once

// What every dialog of the designer shares: where it opens, the help key, and handlers whose
// errors are shown rather than thrown into Qt's event dispatch.

#include <QString>

#include <exception>
#include <functional>

class QKeyEvent;
class QWidget;

// Grows Dialog until its texts fit (platform::fitToTexts), then centres it over its parent window, or on
// the screen without one. Every dialog calls it before it is shown.
void pgnPlaceDialog(QWidget& Dialog);

// F1 asks the text store for the dialog's help topic (by its class name). True when the key was F1.
bool pgnDialogHelpKey(QWidget& Dialog, const QKeyEvent& Event);

// The text an error box shows for E: the library's own message, or what() of any other error.
QString pgnErrorText(const std::exception& E);
// Shows E in an error box.
void pgnShowError(const std::exception& E);

// Runs Handler; an error it raises is shown in an error box and never crosses Qt's event dispatch.
// True when the handler ran through.
bool pgnShowingErrors(const std::function<void()>& Handler);

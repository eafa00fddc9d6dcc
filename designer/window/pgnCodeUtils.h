#pragma once

// Script text operations that work in any of the four script languages without knowing their
// grammars: one code template per language and one parameter list per event type, kept in the
// text store, and the operations on the script lines built on them (list, find and add event
// handlers, find the main block, make the empty script). Line indexes are 0-based.

#include "rtl/StringList.h"

#include <QString>

// Stores the four templates and the eight parameter lists in the text store (replacing texts of
// the same names).
void pgnAddCodeRes();
// Clears List and adds the names of the handlers of Code whose parameter list is exactly the one
// of the event type EventType (its type name, e.g. "TpgnNotifyEvent") in Language.
void pgnGetEventHandlersList(const rtl::StringList& Code, const QString& Language, const QString& EventType,
                             rtl::StringList& List);
// The line declaring handler EventName; -1 when none.
int pgnLocateEventHandler(const rtl::StringList& Code, const QString& Language, const QString& EventName);
// The line where the main block begins; -1 when none.
int pgnLocateMainProc(const rtl::StringList& Code, const QString& Language);
// Inserts an empty handler before the main block and returns the 1-based number of its empty
// body line; -1 (and nothing changed) when no main block is found.
int pgnAddEvent(rtl::StringList& Code, const QString& Language, const QString& EventType, const QString& HandlerName);
// Code becomes the empty script of Language.
void pgnEmptyCode(rtl::StringList& Code, const QString& Language);

#pragma once

#include <QString>
#include <QStringList>

// The engine's message texts. They form one process-wide table keyed by the message names, with
// English defaults; the report library replaces them with the texts of the same keys in its string
// tables (ktSetMessage), so every engine Part reads them through ktMessage at the time of use.
enum TktMessage
{
    SLangNotFound,      // "Language '%s' not found"
    SInvalidLanguage,   // "Invalid language definition"
    SIdRedeclared,      // "Identifier redeclared: "
    SUnknownType,       // "Unknown type: "
    SIncompatibleTypes, // "Incompatible types"
    SIdUndeclared,      // "Undeclared identifier: "
    SClassRequired,     // "Class type required"
    SIndexRequired,     // "Index required"
    SStringError,       // "Strings doesn't have properties or methods"
    SClassError,        // "Class %s does not have a default property"
    SArrayRequired,     // "Array type required"
    SVarRequired,       // "Variable required"
    SNotEnoughParams,   // "Not enough actual parameters"
    STooManyParams,     // "Too many actual parameters"
    SLeftCantAssigned,  // "Left side cannot be assigned to"
    SForError,          // "For loop variable must be numeric variable"
    SEventError,        // "Event handler must be a procedure"
    // Beyond the classic seventeen:
    SSyntaxError,    // "Syntax error": a text that does not parse and no grammar message says why
    SNestingTooDeep, // "Script nested too deeply": the reader's recursion limit was reached
    SBreakOutsideLoop, // "BREAK or CONTINUE outside of a loop"
    ktMessageCount
};

// The current text of a message.
QString ktMessage(TktMessage Message);
// Its key, the enumeration name ("SLangNotFound").
QString ktMessageKey(TktMessage Message);
// All keys in enumeration order.
QStringList ktMessageKeys();
// Replaces the text of the message named Key (case ignored); false when there is no such key.
bool ktSetMessage(const QString& Key, const QString& Text);
// Back to the English defaults.
void ktResetMessages();

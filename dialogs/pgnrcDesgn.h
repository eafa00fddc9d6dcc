#pragma once

#include <QByteArray>

// The designer's string table: captions and messages of the designer and its dialogs.
QByteArray pgnrcDesgnTable();

// Hands the designer table to the text store; further calls do nothing.
void pgnrcDesgnRegister();

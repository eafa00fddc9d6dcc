#pragma once

#include <QByteArray>

// The general string table of the report library: captions of the preview and print windows,
// messages of the report model, and the script engine's messages.
QByteArray pgnrcClassTable();

// Hands the general table to the text store; further calls do nothing.
void pgnrcClassRegister();

#pragma once

#include <QByteArray>

// The inspector's string table: one description per property ("prop" + name), or per property of
// one class ("prop" + name + "." + class name).
QByteArray pgnrcInspTable();

// Hands the inspector table to the text store; further calls do nothing.
void pgnrcInspRegister();

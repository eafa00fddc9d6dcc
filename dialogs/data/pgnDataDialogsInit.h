#pragma once

// Puts the data dialogs (expression and variables editors) into the dialog table. Called by
// pgnDialogsInitialize().
void pgnRegisterDataDialogs();

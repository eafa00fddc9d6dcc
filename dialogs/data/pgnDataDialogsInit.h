#pragma once

// Puts the data dialogs (expression and variables editors, evaluate and watch windows) into the
// dialog table. Called by pgnDialogsInitialize().
void pgnRegisterDataDialogs();

#pragma once

// Start-up of the data dialogs: fills their slots in the designer's dialog table. Further calls do
// nothing.
void pgnRegisterDataDialogs();

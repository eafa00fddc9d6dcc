#pragma once

// Fills the dialog table's slots of the memo, system-text, display-format and highlight dialogs.
// Further calls do the same again.
void pgnRegisterTextDialogs();

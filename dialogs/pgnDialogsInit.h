#pragma once

// Start-up of the dialogs library: registers the designer's string table with the text store
// (after the general table), then each sub-folder's dialogs and editors. Further calls do nothing.
void pgnDialogsInitialize();

#pragma once

// Start-up of the dialogs library: registers the designer's string table with the text store
// (after the general table), then each sub-folder's dialogs and editors. Further calls do nothing.
void pgnDialogsInitialize();

// Every start-up a program with the designer needs, in order: the one every program that runs
// reports shares (pgnReportProgramInitialize), then dialogs and designer. Further calls do nothing.
void pgnDesignProgramInitialize();

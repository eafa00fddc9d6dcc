#pragma once

// Start-up of the report dialogs: fills their slots of the designer's dialog table (the page,
// data band, group, report settings, report data sets and designer options dialogs).
void pgnRegisterReportDialogs();

#pragma once

// Start-up of the add-in objects' designer dialogs: the barcode and chart component editors, and
// the chart properties no inspector shows.
void pgnRegisterObjectDialogs();

#pragma once

// What Qt's print dialog needs of its printer before it is shown, and of itself when it is shown
// again.

#include <QPageRanges>

class QPrintDialog;
class QPrinter;

namespace platform {

// Qt's print dialog reads a typed "Pages" list only within the pages its printer's page ranges
// already span, and refuses every list while they are empty: First to Last stand in on Printer
// until the dialog sets the ranges from the list. Returns the ranges set.
QPageRanges offerPageList(QPrinter& Printer, int First, int Last);

// Qt's print dialog chooses all pages or the from-to range of its printer's page ranges whenever it
// is shown, whatever was chosen in it before. When its "Pages" list (which it offers for a print
// server's printers) is chosen, the next showing of Dialog comes back with that list chosen again,
// holding what was typed; otherwise nothing changes.
void keepPageListChosen(QPrintDialog& Dialog);

} // namespace platform

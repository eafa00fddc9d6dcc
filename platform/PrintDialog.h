#pragma once

// What Qt's print dialog needs of its printer before it is shown.

#include <QPageRanges>

class QPrinter;

namespace platform {

// Qt's print dialog reads a typed "Pages" list only within the pages its printer's page ranges
// already span, and refuses every list while they are empty: First to Last stand in on Printer
// until the dialog sets the ranges from the list. Returns the ranges set.
QPageRanges offerPageList(QPrinter& Printer, int First, int Last);

} // namespace platform
